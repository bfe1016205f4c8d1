#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The base of a screen's list: each row is a key and its finished values,
// one per named role, made from a record by a function the screen gives.
// update() compares the new rows with the shown ones by key and signals only
// what changed (removes, moves, inserts, dataChanged with the roles that
// differ), so views keep their scroll position and their delegates. reset()
// is for a changed query, filter or view, where the list is a new one.
//
// A section is one more role: ListView.section.property (or
// SectionedListView's sectionRole) groups consecutive rows by it.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each screen makes its own list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    struct Row {
        // Unique within the list; a repeated key makes update() reset.
        QString key;
        // In the order of the roles given to the constructor.
        QVariantList values;
    };

    // roles: the model's roles and their QML names, in the order of Row::values.
    RowListModel(std::initializer_list<std::pair<int, QByteArray>> roles,
                 QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override { return m_names; }

    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }
    // The row of key, or -1.
    Q_INVOKABLE [[nodiscard]] int rowOf(const QString& key) const;
    // A role's value at row by its QML name (undefined outside the list).
    Q_INVOKABLE [[nodiscard]] QVariant value(int row, const QString& roleName) const;

    // The keyed update: the list becomes rows with precise signals.
    void update(QList<Row> rows);
    // The same list made anew: one reset.
    void reset(QList<Row> rows);
    // The row at `at` takes these values, its key kept: dataChanged names the
    // roles that differ, and nothing is signalled when none does. For a list
    // that knows which of its rows changed and that no row came, went or
    // moved, so the others are not compared.
    void replaceValues(qsizetype at, QVariantList values);
    // The row at `from` moves to `to` (its place once moved), the others
    // keeping their order: one move, or nothing when the places are equal or
    // outside the list. For a list that knows one row moved and none came or
    // went, so the others are not compared.
    void moveRow(qsizetype from, qsizetype to);

    template <class Items, class ToRow>
    void update(const Items& items, ToRow&& toRow) {
        update(rowsOf(items, std::forward<ToRow>(toRow)));
    }
    template <class Items, class ToRow>
    void reset(const Items& items, ToRow&& toRow) {
        reset(rowsOf(items, std::forward<ToRow>(toRow)));
    }

    template <class Items, class ToRow>
    [[nodiscard]] static QList<Row> rowsOf(const Items& items, ToRow&& toRow) {
        QList<Row> rows;
        rows.reserve(static_cast<qsizetype>(std::size(items)));
        for (const auto& item : items) rows.append(toRow(item));
        return rows;
    }

  signals:
    void countChanged();

  private:
    // Builds with the tests, and debug builds, stop at a row without a value
    // for every role.
    void checkRows(const QList<Row>& rows) const;
    void removeMissing(const QHash<QString, qsizetype>& wanted);
    void placeInOrder(const QList<Row>& next, const QHash<QString, qsizetype>& wanted);
    void refreshValues(const QList<Row>& next);
    void refreshRow(qsizetype at, const QVariantList& values);
    [[nodiscard]] qsizetype findNear(const QString& key, qsizetype hint) const;

    QHash<int, QByteArray> m_names;
    QHash<int, int> m_columns;
    QList<int> m_roles;
    QList<Row> m_rows;
};
