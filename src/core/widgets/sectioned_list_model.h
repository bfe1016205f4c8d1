#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariantList>

// The rows of a SectionedListView: the leading views, then for each section
// with items its header (when it has one) and its items. Sections are
// ListSection objects (properties header and items).
class SectionedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int leadingCount READ leadingCount WRITE setLeadingCount NOTIFY shapeChanged)
    Q_PROPERTY(QVariant sections READ sections WRITE setSections NOTIFY shapeChanged)
    Q_PROPERTY(int count READ rowCountProperty NOTIFY shapeChanged)

  public:
    enum Role { KindRole = Qt::UserRole + 1, LeadingIndexRole, SectionIndexRole, ItemIndexRole };
    enum Kind { Leading, Header, ItemRow };
    Q_ENUM(Kind)

    struct Shape {
        int count = 0;
        bool hasHeader = false;
    };
    struct Row {
        Kind kind = Leading;
        int leadingIndex = -1;
        int sectionIndex = -1;
        int itemIndex = -1;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit SectionedListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // The flattened rows for leading views and section shapes.
    [[nodiscard]] static QList<Row> flatten(int leadingCount, const QList<Shape>& sections);

    [[nodiscard]] int leadingCount() const { return m_leadingCount; }
    void setLeadingCount(int count);
    [[nodiscard]] QVariant sections() const { return m_sections; }
    // ListSection objects (a list<ListSection> or an array of them).
    void setSections(const QVariant& sections);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  signals:
    void shapeChanged();

  private:
    [[nodiscard]] int rowCountProperty() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] static int itemCount(const QVariant& items);

  private slots:
    void rebuild();

  private:
    int m_leadingCount = 0;
    QVariantList m_sections;
    QList<QPointer<QObject>> m_watched;
    QList<Row> m_rows;
};
