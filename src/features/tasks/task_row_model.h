#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <vector>

// The rows of one task list of the tasks screen: a task per row, with the
// key of its section and that section's title (for ListView.section). A new
// list of rows is applied by key, as inserts, removes, moves and dataChanged
// for the rows that changed; only a new query, filter or view resets.
class TaskRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tasks screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { UuidRole = Qt::UserRole + 1, SectionRole, SectionTitleRole };

    struct Row {
        QString uuid;
        QString section;
        QString sectionTitle;
        TaskItem task;
        bool operator==(const Row&) const = default;
    };

    // Beyond this many moves a new list is applied as a reset: moving row by
    // row would cost more than the views rebuilding.
    static constexpr int kMaxMoves = 256;

    explicit TaskRowModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count();
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void reset(std::vector<Row> rows);
    void update(std::vector<Row> rows);

  signals:
    void countChanged();

  private:
    void resetFrom(std::vector<Row> rows, int before);

    std::vector<Row> m_rows;
    // section/uuid of each row, in step with m_rows
    std::vector<QString> m_keys;
};
