/*
 * Keeps the rows of a list beside a parallel vector of section/uuid keys and serves them to views
 * by role. A new list either replaces everything in one model reset or is worked into the old one:
 * rows whose key is gone are removed, then a walk from the front moves, inserts or overwrites rows
 * until both lists agree. Rows and keys are changed in the same step, so index i means the same
 * row in both.
 */
#include "features/tasks/task_row_model.h"

#include <QHash>
#include <QSet>

QVariant TaskRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
        case UuidRole:
            return row.uuid;
        case SectionRole:
            return row.section;
        case SectionTitleRole:
            return row.sectionTitle;
        default:
            return {};
    }
}

QHash<int, QByteArray> TaskRowModel::roleNames() const {
    return {{UuidRole, "uuid"}, {SectionRole, "section"}, {SectionTitleRole, "sectionTitle"}};
}

namespace {

// A uuid that appears twice (a record kept twice) is told apart by section.
QString keyOf(const TaskRowModel::Row& row) {
    return row.section + u'/' + row.uuid;
}

}  // namespace

void TaskRowModel::reset(std::vector<Row> rows) {
    resetFrom(std::move(rows), count());
}

// before is the count taken before the caller touched a row, so countChanged is judged against
// what listeners last knew.
void TaskRowModel::resetFrom(std::vector<Row> rows, int before) {
    beginResetModel();
    m_rows = std::move(rows);
    m_keys.clear();
    m_keys.reserve(m_rows.size());
    for (const Row& row : m_rows) m_keys.push_back(keyOf(row));
    endResetModel();
    if (count() != before) emit countChanged();
}

void TaskRowModel::update(std::vector<Row> next) {
    const int before = count();
    std::vector<QString> nextKeys;
    nextKeys.reserve(next.size());
    QSet<QString> wanted;
    wanted.reserve(qsizetype(next.size()));
    for (const Row& row : next) {
        nextKeys.push_back(keyOf(row));
        wanted.insert(nextKeys.back());
    }
    if (qsizetype(next.size()) != qsizetype(wanted.size())) {
        // Duplicated keys cannot be matched row for row.
        resetFrom(std::move(next), before);
        return;
    }

    // From the back, so erasing row i leaves the indexes still to be checked unchanged.
    for (std::size_t i = m_rows.size(); i-- > 0;) {
        if (wanted.contains(m_keys[i])) continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.erase(m_rows.begin() + qsizetype(i));
        m_keys.erase(m_keys.begin() + qsizetype(i));
        endRemoveRows();
    }

    int moves = 0;
    // Rows below i already match next. From A, B, C to C, A, B: C is found at 2 and moved to 0,
    // then A and B match where they stand, so one move does it.
    for (std::size_t i = 0; i < next.size(); ++i) {
        const QString& key = nextKeys[i];
        if (i >= m_rows.size() || m_keys[i] != key) {
            std::size_t from = i + 1;
            while (from < m_rows.size() && m_keys[from] != key) ++from;
            if (from < m_rows.size()) {
                if (++moves > kMaxMoves) {
                    resetFrom(std::move(next), before);
                    return;
                }
                beginMoveRows({}, int(from), int(from), {}, int(i));
                Row moved = std::move(m_rows[from]);
                m_rows.erase(m_rows.begin() + qsizetype(from));
                m_rows.insert(m_rows.begin() + qsizetype(i), std::move(moved));
                m_keys.erase(m_keys.begin() + qsizetype(from));
                m_keys.insert(m_keys.begin() + qsizetype(i), key);
                endMoveRows();
            } else {
                beginInsertRows({}, int(i), int(i));
                m_rows.insert(m_rows.begin() + qsizetype(i), std::move(next[i]));
                m_keys.insert(m_keys.begin() + qsizetype(i), key);
                endInsertRows();
                continue;
            }
        }
        // The keys agree here, so a difference lies in the other fields; the row stays in place
        // and dataChanged covers it.
        if (!(m_rows[i] == next[i])) {
            m_rows[i] = std::move(next[i]);
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at);
        }
    }
    if (count() != before) emit countChanged();
}
