#include "core/models/row_list_model.h"

#include "core/utils/logging.h"

#include <algorithm>
#include <vector>

namespace {

// Past this many removed ranges an update resets instead.
constexpr qsizetype kMaxRemovedRanges = 256;

// Which entries of seq lie on one longest increasing run: those rows keep
// their place and every other one moves, the fewest moves there are.
std::vector<bool> longestIncreasing(const std::vector<qsizetype>& seq) {
    std::vector<std::size_t> tails;  // index into seq of the smallest tail per length
    std::vector<std::size_t> before(seq.size(), SIZE_MAX);
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                         [&seq](std::size_t t, qsizetype v) { return seq[t] < v; });
        if (at != tails.begin()) before[i] = *(at - 1);
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> kept(seq.size(), false);
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
        kept[i] = true;
    return kept;
}

}  // namespace

RowListModel::RowListModel(std::initializer_list<std::pair<int, QByteArray>> roles, QObject *parent)
    : QAbstractListModel(parent) {
    int column = 0;
    for (const auto& [role, name] : roles) {
        m_names.insert(role, name);
        m_columns.insert(role, column++);
        m_roles.append(role);
    }
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = m_columns.value(role, -1);
    const QVariantList& values = m_rows[index.row()].values;
    if (column < 0 || column >= values.size()) return {};
    return values[column];
}

int RowListModel::rowOf(const QString& key) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

QVariant RowListModel::value(int row, const QString& roleName) const {
    if (row < 0 || row >= count()) return {};
    const int role = m_names.key(roleName.toUtf8(), -1);
    return role < 0 ? QVariant() : data(index(row), role);
}

void RowListModel::checkRows(const QList<Row>& rows) const {
#ifdef KORVALT_CHECK_ROWS
    // A row short of a role shows nothing there and never signals it: a
    // screen's row builder and its roles went out of step.
    for (const Row& row : rows) {
        if (row.values.size() != m_roles.size())
            qFatal("RowListModel %s: row %s has %lld values for %lld roles",
                   metaObject()->className(), qPrintable(row.key),
                   static_cast<long long>(row.values.size()),
                   static_cast<long long>(m_roles.size()));
    }
#else
    Q_UNUSED(rows);
#endif
}

void RowListModel::reset(QList<Row> rows) {
    checkRows(rows);
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before) emit countChanged();
}

void RowListModel::update(QList<Row> rows) {
    checkRows(rows);
    // Most updates change values only (a saved payment, a ticking figure):
    // the keys stand as they were, and a walk by place finds what changed.
    if (rows.size() == m_rows.size() &&
        std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                   [](const Row& a, const Row& b) { return a.key == b.key; })) {
        refreshValues(rows);
        return;
    }
    QHash<QString, qsizetype> wanted;
    wanted.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (wanted.contains(rows[i].key)) {
            // Keys cannot follow a row that is there twice; start afresh.
            qCDebug(lcModels).noquote() << "a list has the key" << rows[i].key << "twice; rebuilt";
            reset(std::move(rows));
            return;
        }
        wanted.insert(rows[i].key, i);
    }
    // Each removed range shifts the rows after it, so a change that leaves
    // many scattered gaps (a filter over a long list) is cheaper as a reset.
    qsizetype gaps = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!wanted.contains(m_rows[i].key) && (i == 0 || wanted.contains(m_rows[i - 1].key)))
            ++gaps;
    }
    if (gaps > kMaxRemovedRanges) {
        reset(std::move(rows));
        return;
    }
    const int before = count();
    removeMissing(wanted);
    placeInOrder(rows, wanted);
    refreshValues(rows);
    if (count() != before) emit countChanged();
}

void RowListModel::removeMissing(const QHash<QString, qsizetype>& wanted) {
    for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
        if (wanted.contains(m_rows[last].key)) continue;
        qsizetype first = last;
        while (first > 0 && !wanted.contains(m_rows[first - 1].key)) --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
}

void RowListModel::placeInOrder(const QList<Row>& next, const QHash<QString, qsizetype>& wanted) {
    // Rows on the longest run already in the new order stay; each other row
    // (moved or new) goes right after its new predecessor, in the new order.
    // At the end every row follows its predecessor, so the order is next's.
    std::vector<qsizetype> targets;
    targets.reserve(std::size_t(m_rows.size()));
    for (const Row& row : m_rows) targets.push_back(wanted.value(row.key));
    const std::vector<bool> kept = longestIncreasing(targets);
    std::vector<char> state(std::size_t(next.size()), 0);  // 0 new, 1 moves, 2 stays
    for (std::size_t i = 0; i < targets.size(); ++i)
        state[std::size_t(targets[i])] = kept[i] ? 2 : 1;

    qsizetype previous = -1;  // where next[t - 1] sits now
    for (qsizetype t = 0; t < next.size(); ++t) {
        const char what = state[std::size_t(t)];
        if (what == 2) {
            previous = findNear(next[t].key, previous + 1);
            continue;
        }
        const qsizetype to = previous + 1;
        if (what == 0) {
            // New rows that follow each other arrive as one range.
            qsizetype last = t;
            while (last + 1 < next.size() && state[std::size_t(last + 1)] == 0) ++last;
            beginInsertRows({}, static_cast<int>(to), static_cast<int>(to + last - t));
            m_rows.insert(to, last - t + 1, Row{});
            for (qsizetype i = t; i <= last; ++i) m_rows[to + i - t] = next[i];
            endInsertRows();
            previous = to + last - t;
            t = last;
            continue;
        }
        const qsizetype from = findNear(next[t].key, to);
        if (from == to || from + 1 == to) {
            previous = from;
            continue;
        }
        beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(to));
        m_rows.move(from, from < to ? to - 1 : to);
        endMoveRows();
        previous = from < to ? to - 1 : to;
    }
}

void RowListModel::refreshValues(const QList<Row>& next) {
    if (m_rows.size() != next.size()) return;
    for (qsizetype i = 0; i < next.size(); ++i) {
        Q_ASSERT(m_rows[i].key == next[i].key);
        refreshRow(i, next[i].values);
    }
}

void RowListModel::replaceValues(qsizetype at, QVariantList values) {
    if (at < 0 || at >= m_rows.size()) return;
    refreshRow(at, values);
}

void RowListModel::moveRow(qsizetype from, qsizetype to) {
    if (from == to || from < 0 || to < 0 || from >= m_rows.size() || to >= m_rows.size()) return;
    // The destination is a place in the list before the move.
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                  static_cast<int>(from < to ? to + 1 : to));
    m_rows.move(from, to);
    endMoveRows();
}

void RowListModel::refreshRow(qsizetype at, const QVariantList& values) {
    Row& shown = m_rows[at];
    if (shown.values == values) return;
    QList<int> changed;
    const qsizetype columns = std::max(shown.values.size(), values.size());
    for (qsizetype c = 0; c < columns && c < m_roles.size(); ++c) {
        const QVariant old = c < shown.values.size() ? shown.values[c] : QVariant();
        const QVariant now = c < values.size() ? values[c] : QVariant();
        if (old != now) changed.append(m_roles[c]);
    }
    shown.values = values;
    const QModelIndex index = this->index(static_cast<int>(at));
    emit dataChanged(index, index, changed);
}

qsizetype RowListModel::findNear(const QString& key, qsizetype hint) const {
    // Rows seldom travel far: look outward from where the row is expected.
    const qsizetype size = m_rows.size();
    hint = std::clamp<qsizetype>(hint, 0, std::max<qsizetype>(size - 1, 0));
    for (qsizetype step = 0; step < size; ++step) {
        const qsizetype up = hint + step;
        const qsizetype down = hint - step - 1;
        if (up < size && m_rows[up].key == key) return up;
        if (down >= 0 && m_rows[down].key == key) return down;
        if (up >= size && down < 0) break;
    }
    return -1;
}

#include "moc_row_list_model.cpp"
