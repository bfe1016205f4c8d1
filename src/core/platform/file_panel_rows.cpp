/*
 * Sits between a folder listing and the view as a proxy, turning the listing's role numbers into
 * its own. setSource looks those numbers up by name; filtering, sorting and data() then read
 * through sourceValue. The row numbers taken by nameAt, pathAt and isDirAt are the proxy's,
 * counted after filtering and sorting, and data() maps them back to the listing.
 */
#include "core/platform/file_panel_rows.h"

#include "core/utils/formats.h"

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>

FilePanelRows::FilePanelRows(QObject *parent) : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(true);
}

void FilePanelRows::setSource(QAbstractItemModel *model) {
    if (model == sourceModel()) return;
    // The roles first: the proxy filters the rows as soon as it has them.
    findRoles(model);
    setSourceModel(model);
    // Until a sort column is set the proxy keeps the listing's own order and does not use
    // lessThan.
    sort(0);
    emit sourceChanged();
}

void FilePanelRows::findRoles(const QAbstractItemModel *model) {
    // Reset first, so that a model lacking one of the names does not inherit a number from the
    // previous model. sourceValue answers -1 with an invalid variant.
    m_nameRole = m_pathRole = m_dirRole = m_sizeRole = m_modifiedRole = -1;
    if (!model) return;
    const QHash<int, QByteArray> names = model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == "fileName")
            m_nameRole = it.key();
        else if (it.value() == "filePath")
            m_pathRole = it.key();
        else if (it.value() == "fileIsDir")
            m_dirRole = it.key();
        else if (it.value() == "fileSize")
            m_sizeRole = it.key();
        else if (it.value() == "fileModified")
            m_modifiedRole = it.key();
    }
}

void FilePanelRows::setSuffixes(const QStringList& suffixes) {
    QStringList lower;
    for (const QString& suffix : suffixes) lower << suffix.toLower();
    // Compared after lower-casing, so {"PDF"} following {"pdf"} does not filter again.
    if (lower == m_suffixes) return;
    m_suffixes = lower;
    invalidateFilter();
}

QVariant FilePanelRows::sourceValue(const QModelIndex& sourceIndex, int role) const {
    return role < 0 ? QVariant() : sourceModel()->data(sourceIndex, role);
}

bool FilePanelRows::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex at = sourceModel()->index(sourceRow, 0, sourceParent);
    const QString name = sourceValue(at, m_nameRole).toString();
    // A listing without a "fileName" role gives empty names, so none of its rows are shown.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    // Folders pass whatever kind is chosen, or the user could not walk through them to a file.
    if (sourceValue(at, m_dirRole).toBool() || m_suffixes.isEmpty()) return true;
    // "REPORT.PDF" is looked up as "pdf"; a name without a dot gives an empty suffix, which a list
    // of real endings leaves out.
    return m_suffixes.contains(QFileInfo(name).suffix().toLower());
}

bool FilePanelRows::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool leftDir = sourceValue(left, m_dirRole).toBool();
    const bool rightDir = sourceValue(right, m_dirRole).toBool();
    if (leftDir != rightDir) return leftDir;
    const QString a = sourceValue(left, m_nameRole).toString();
    const QString b = sourceValue(right, m_nameRole).toString();
    QCollator collator{QLocale(Formats::language())};
    // Digits compare as numbers: "scan2" comes before "scan10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int order = collator.compare(a, b);
    // Names the collator holds equal, such as "A" and "a", fall back to plain string comparison,
    // so their order does not depend on the listing's.
    return order != 0 ? order < 0 : a < b;
}

QVariant FilePanelRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !sourceModel()) return {};
    const QModelIndex at = mapToSource(index);
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return sourceValue(at, m_nameRole);
        case PathRole:
            return sourceValue(at, m_pathRole);
        case IsDirRole:
            return sourceValue(at, m_dirRole).toBool();
        case SizeTextRole:
            return sourceValue(at, m_dirRole).toBool()
                       ? QString()
                       : sizeText(sourceValue(at, m_sizeRole).toLongLong());
        case DateTextRole:
            return Formats::date(sourceValue(at, m_modifiedRole).toDateTime().toLocalTime());
        default:
            return {};
    }
}

QHash<int, QByteArray> FilePanelRows::roleNames() const {
    return {{NameRole, "name"},
            {PathRole, "path"},
            {IsDirRole, "isDir"},
            {SizeTextRole, "sizeText"},
            {DateTextRole, "dateText"}};
}

// A row out of range gives an invalid index, for which data() returns nothing: an empty string
// here and in pathAt, false in isDirAt.
QString FilePanelRows::nameAt(int row) const {
    return data(index(row, 0), NameRole).toString();
}

QString FilePanelRows::pathAt(int row) const {
    return data(index(row, 0), PathRole).toString();
}

bool FilePanelRows::isDirAt(int row) const {
    return data(index(row, 0), IsDirRole).toBool();
}

QString FilePanelRows::sizeText(qint64 bytes) {
    return Formats::fileSize(bytes);
}

#include "moc_file_panel_rows.cpp"
