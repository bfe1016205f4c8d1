/*
 * Turns a count of leading views and a list of sections into one flat list of rows, each holding a
 * kind and indexes rather than the item itself. Both setters and the sections' own change signals
 * lead to rebuild(), which measures the sections, has flatten() lay out the rows and resets the
 * model only when they differ. rowCount() and data() read the stored rows alone.
 */
#include "core/widgets/sectioned_list_model.h"

#include "core/widgets/qml_object_list.h"

#include <QJSValue>
#include <QMetaProperty>

// One leading view and sections of 2 items with a header, 0 items with a header and 1 item without
// give five rows: leading 0, header of section 0, its items 0 and 1, then item 0 of section 2. The
// empty section still uses up its number, so sectionIndex fits the caller's list.
QList<SectionedListModel::Row> SectionedListModel::flatten(int leadingCount,
                                                           const QList<Shape>& sections) {
    QList<Row> rows;
    for (int i = 0; i < leadingCount; ++i) rows.append(Row{Leading, i, -1, -1});
    for (int s = 0; s < sections.size(); ++s) {
        const Shape& shape = sections.at(s);
        if (shape.count <= 0) continue;
        if (shape.hasHeader) rows.append(Row{Header, -1, s, -1});
        for (int i = 0; i < shape.count; ++i) rows.append(Row{ItemRow, -1, s, i});
    }
    return rows;
}

void SectionedListModel::setLeadingCount(int count) {
    if (count == m_leadingCount) return;
    m_leadingCount = std::max(0, count);
    rebuild();
}

void SectionedListModel::setSections(const QVariant& sections) {
    // Let go of the old sections first, or their changes would go on rebuilding a list they have
    // left.
    for (const auto& o : m_watched)
        if (o) disconnect(o, nullptr, this, nullptr);
    m_watched.clear();
    m_sections = qmlListEntries(sections);
    // A section's items or header changing reshapes the list.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("rebuild()"));
    for (const QVariant& v : m_sections) {
        QObject *section = v.value<QObject *>();
        if (!section) continue;
        m_watched.append(section);
        const QMetaObject *meta = section->metaObject();
        for (const char *name : {"items", "header"}) {
            // A section without this property gives an invalid one, which has no notify signal and
            // so is not followed.
            const QMetaProperty p = meta->property(meta->indexOfProperty(name));
            if (p.hasNotifySignal()) connect(section, p.notifySignal(), this, slot);
        }
    }
    rebuild();
}

void SectionedListModel::rebuild() {
    QList<Shape> shapes;
    for (const QVariant& v : m_sections) {
        QObject *section = v.value<QObject *>();
        Shape shape;
        // A null entry becomes an empty shape instead of being skipped, which keeps later section
        // indexes in step.
        if (section) {
            shape.count = itemCount(section->property("items"));
            shape.hasHeader = section->property("header").value<QObject *>() != nullptr;
        }
        shapes.append(shape);
    }
    const QList<Row> rows = flatten(m_leadingCount, shapes);
    // An equal layout needs no reset, so views keep their delegates; the signal still goes out,
    // since the sections may be others of the same shape.
    if (rows == m_rows) {
        emit shapeChanged();
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit shapeChanged();
}

int SectionedListModel::itemCount(const QVariant& items) {
    if (items.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = items.value<QJSValue>();
        return js.isArray() ? js.property(QStringLiteral("length")).toInt() : 0;
    }
    if (auto *model = qobject_cast<QAbstractItemModel *>(items.value<QObject *>()))
        return model->rowCount();
    return static_cast<int>(items.toList().size());
}

int SectionedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SectionedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
        case KindRole:
            return row.kind;
        case LeadingIndexRole:
            return row.leadingIndex;
        case SectionIndexRole:
            return row.sectionIndex;
        case ItemIndexRole:
            return row.itemIndex;
        default:
            return {};
    }
}

QHash<int, QByteArray> SectionedListModel::roleNames() const {
    return {{KindRole, "kind"},
            {LeadingIndexRole, "leadingIndex"},
            {SectionIndexRole, "sectionIndex"},
            {ItemIndexRole, "itemIndex"}};
}

#include "moc_sectioned_list_model.cpp"
