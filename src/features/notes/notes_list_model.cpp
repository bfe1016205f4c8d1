#include "features/notes/notes_list_model.h"

#include "core/utils/formats.h"
#include "core/widgets/text_limit.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Repository lists share their texts with the cache, so most checks end at
// the pointer.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Where `after` is `before` with one entry taken out and put back
// elsewhere: its place before and after; the same place twice when they are
// equal; nothing when they differ otherwise.
template <class T>
std::optional<std::pair<std::size_t, std::size_t>> oneMoved(const std::vector<T>& before,
                                                            const std::vector<T>& after) {
    if (before.size() != after.size()) return std::nullopt;
    // Most often nothing moved, which one compare of the whole tells.
    if (before == after) return std::pair{before.size(), before.size()};
    std::size_t first = 0;
    while (first < before.size() && before[first] == after[first]) ++first;
    std::size_t last = before.size() - 1;
    while (before[last] == after[last]) --last;
    const auto b = before.begin();
    const auto a = after.begin();
    using Diff = typename std::vector<T>::difference_type;
    const auto f = Diff(first);
    const auto l = Diff(last);
    if (after[first] == before[last] && std::equal(b + f, b + l, a + f + 1))
        return std::pair{last, first};
    if (before[first] == after[last] && std::equal(b + f + 1, b + l + 1, a + f))
        return std::pair{first, last};
    return std::nullopt;
}

}  // namespace

NotesListModel::NotesListModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {TitleRole, "title"},
                    {PreviewRole, "preview"},
                    {DateTextRole, "dateText"},
                    {PinnedRole, "pinned"}},
                   parent) {}

std::vector<const NoteItem *> NotesListModel::ordered(const std::vector<NoteItem>& notes) {
    std::vector<const NoteItem *> out;
    out.reserve(notes.size());
    for (const NoteItem& note : notes) out.push_back(&note);
    std::stable_sort(out.begin(), out.end(), [](const NoteItem *a, const NoteItem *b) {
        if (a->pinned != b->pinned) return a->pinned;
        return a->updatedAt > b->updatedAt;
    });
    return out;
}

QString NotesListModel::preview(const QString& body) {
    qsizetype end = body.size();
    qsizetype from = 0;
    for (int line = 0; line < kPreviewLines; ++line) {
        const qsizetype newline = body.indexOf(u'\n', from);
        if (newline < 0) break;
        if (line == kPreviewLines - 1) end = newline;
        from = newline + 1;
    }
    return TextLimit::limited(body.left(end), kPreviewLength);
}

QString NotesListModel::cardTitle(const NoteItem& note) {
    return note.title.isEmpty() ? Formats::date(note.updatedAt) : note.title;
}

bool NotesListModel::holds(const Cached& c, const NoteItem& note) {
    return c.pinned == note.pinned && sameText(c.row.key, note.uuid) &&
           c.updatedAt == note.updatedAt && sameText(c.title, note.title) &&
           sameText(c.body, note.body);
}

bool NotesListModel::Placed::holds(const NoteItem& note) const {
    return pinned == note.pinned && note.uuid.constData() == uuid && note.uuid.size() == uuidSize &&
           note.title.constData() == title && note.title.size() == titleSize &&
           note.body.constData() == body && note.body.size() == bodySize &&
           note.updatedAt == updatedAt;
}

NotesListModel::Placed NotesListModel::placed(Cached *entry) {
    const Cached& c = *entry;
    return {entry,
            c.row.key.constData(),
            c.title.constData(),
            c.body.constData(),
            c.row.key.size(),
            c.title.size(),
            c.body.size(),
            c.updatedAt,
            c.updatedKey,
            c.pinned};
}

bool NotesListModel::Sorted::before(const Sorted& other) const {
    if (pinned != other.pinned) return pinned;
    if (updated != other.updated) return updated > other.updated;
    return at < other.at;
}

const QString& NotesListModel::haystackOf(Cached& c) {
    if (!c.hasHaystack) {
        c.haystack = SearchQuery::distinctWords({c.title, c.body});
        c.hasHaystack = true;
    }
    return c.haystack;
}

NotesListModel::Cached& NotesListModel::cachedFor(const NoteItem& note) {
    auto it = m_cache.find(note.uuid);
    if (it != m_cache.end() && holds(it->second, note)) return it->second;
    if (it == m_cache.end()) it = m_cache.try_emplace(note.uuid).first;
    Cached& c = it->second;
    c.title = note.title;
    c.body = note.body;
    c.updatedAt = note.updatedAt;
    // Invalid dates sort after every valid one, as QDateTime orders them.
    c.updatedKey = note.updatedAt.isValid() ? note.updatedAt.toMSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::min();
    c.pinned = note.pinned;
    c.row = Row{note.uuid,
                {note.uuid, cardTitle(note), preview(note.body), Formats::shortDate(note.updatedAt),
                 note.pinned}};
    c.haystack.clear();
    c.hasHaystack = false;
    m_remade.push_back(&c);
    return c;
}

void NotesListModel::show(const std::shared_ptr<const std::vector<NoteItem>>& notes,
                          const QString& query) {
    if (!notes) {
        show(std::vector<NoteItem>{}, query);
        return;
    }
    if (notes != m_list || Formats::language() != m_language || m_order.empty()) {
        // The rows point into the list, which m_list keeps.
        show(*notes, query);
        m_list = notes;
        m_prepared = 0;
        return;
    }
    const bool sameQuery = m_shown && query == m_query;
    m_query = query;
    SearchScan search{SearchQuery(query)};
    std::vector<Cached *> entries;
    entries.reserve(m_order.size());
    std::vector<const Shown *> picked;
    picked.reserve(m_order.size());
    const bool filtering = !search.isEmpty();
    for (const Shown& shown : m_order) {
        if (filtering && !search.matches(shown.haystack)) continue;
        entries.push_back(shown.cached);
        picked.push_back(&shown);
    }
    shown(std::move(entries), sameQuery, [&picked] {
        QList<Row> rows;
        rows.reserve(qsizetype(picked.size()));
        for (const Shown *shown : picked) rows.append(shown->row);
        return rows;
    });
}

void NotesListModel::shown(std::vector<Cached *> entries, bool sameQuery,
                           const std::function<QList<Row>()>& rowsOf) {
    // The same notes in the same order but for one that moved (a note saved
    // in place, or saved and so moved to the top): that move, and only the
    // rows made again are told, found among the pointers.
    constexpr std::size_t kFewRemade = 32;
    const auto moved = sameQuery && m_remade.size() <= kFewRemade
                           ? oneMoved(m_shownEntries, entries)
                           : std::nullopt;
    if (moved) {
        moveRow(qsizetype(moved->first), qsizetype(moved->second));
        for (Cached *remade : m_remade) {
            const auto at = std::find(entries.begin(), entries.end(), remade);
            if (at != entries.end()) replaceValues(at - entries.begin(), remade->row.values);
        }
    } else {
        QList<Row> rows;
        if (rowsOf) {
            rows = rowsOf();
        } else {
            rows.reserve(qsizetype(entries.size()));
            for (const Cached *c : entries) rows.append(c->row);
        }
        if (sameQuery) {
            update(std::move(rows));
        } else {
            reset(std::move(rows));
        }
    }
    m_shownEntries = std::move(entries);
    m_remade.clear();
}

void NotesListModel::show(const std::vector<NoteItem>& notes, const QString& query) {
    const QString language = Formats::language();
    if (language != m_language) {
        m_cache.clear();
        m_byInput.clear();
        m_sorted.clear();
        m_shownEntries.clear();
        m_remade.clear();
        m_language = language;
        m_shown = false;
    }
    const bool sameQuery = m_shown && query == m_query;
    m_query = query;

    // Each note's entry, found where the last list had it or else by uuid.
    // Only the places whose note changed are written.
    const bool samePlaces = notes.size() == m_byInput.size();
    std::vector<quint32> changed;
    // Whether every place holds the entry it held last time: then the cache
    // holds these entries and no others, as after the last show.
    bool sameEntries = samePlaces;
    m_byInput.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const NoteItem& note = notes[i];
        if (i < m_byInput.size() && m_byInput[i].holds(note)) continue;
        Cached *entry = &cachedFor(note);
        changed.push_back(quint32(i));
        if (i < m_byInput.size()) {
            sameEntries = sameEntries && m_byInput[i].entry == entry;
            m_byInput[i] = placed(entry);
        } else {
            m_byInput.push_back(placed(entry));
        }
    }
    m_byInput.resize(notes.size());
    if (!sameEntries) {
        // Deleted notes leave the cache too.
        const quint64 generation = ++m_generation;
        std::size_t distinct = 0;
        for (const Placed& p : m_byInput) {
            if (p.entry->seen == generation) continue;
            p.entry->seen = generation;
            ++distinct;
        }
        if (m_cache.size() > distinct) {
            for (auto it = m_cache.begin(); it != m_cache.end();)
                it = it->second.seen == generation ? std::next(it) : m_cache.erase(it);
        }
    }
    // A few notes changed in place: the others keep their order, and only
    // those are sorted in again.
    constexpr std::size_t kFewChanged = 32;
    if (samePlaces && m_sorted.size() == notes.size() && changed.size() <= kFewChanged) {
        if (!changed.empty()) sortAgain(changed);
    } else {
        m_sorted.clear();
        m_sorted.reserve(notes.size());
        for (std::size_t i = 0; i < m_byInput.size(); ++i) {
            const Placed& p = m_byInput[i];
            m_sorted.push_back({p.updatedKey, p.entry, quint32(i), p.pinned});
        }
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [](const Sorted& a, const Sorted& b) { return a.before(b); });
    }

    SearchScan search{SearchQuery(query)};
    std::vector<Cached *> entries;
    entries.reserve(notes.size());
    m_list.reset();
    m_order.clear();
    // Kept for the queries typed next; a list shown without a query (after
    // a save, say) does not pay for it.
    const bool filtering = !search.isEmpty();
    if (filtering) m_order.reserve(notes.size());
    for (const Sorted& sorted : m_sorted) {
        Cached *entry = sorted.entry;
        if (filtering) {
            Cached& c = *entry;
            const QString& haystack = haystackOf(c);
            m_order.push_back({entry, c.row, haystack});
            if (!search.matches(haystack)) continue;
        }
        entries.push_back(entry);
    }
    m_shown = true;
    shown(std::move(entries), sameQuery);
}

void NotesListModel::sortAgain(const std::vector<quint32>& changed) {
    std::vector<Sorted> again;
    again.reserve(changed.size());
    std::vector<bool> isChanged(m_sorted.size(), false);
    for (const quint32 at : changed) {
        const Placed& p = m_byInput[at];
        again.push_back({p.updatedKey, p.entry, at, p.pinned});
        isChanged[at] = true;
    }
    std::sort(again.begin(), again.end(),
              [](const Sorted& a, const Sorted& b) { return a.before(b); });
    // The others stay in order, so one merge puts the changed ones where a
    // full sort would.
    std::vector<Sorted> merged;
    merged.reserve(m_sorted.size());
    auto next = again.cbegin();
    for (const Sorted& sorted : m_sorted) {
        if (isChanged[sorted.at]) continue;
        while (next != again.cend() && next->before(sorted)) merged.push_back(*next++);
        merged.push_back(sorted);
    }
    merged.insert(merged.end(), next, again.cend());
    m_sorted = std::move(merged);
}

bool NotesListModel::prepareSearch(const QDeadlineTimer& deadline) {
    // A new language shows the list again, which asks again.
    if (!m_list || Formats::language() != m_language) return false;
    const std::vector<NoteItem>& notes = *m_list;
    // The entries of m_list, by place, came with its show.
    const bool byPlace = m_byInput.size() == notes.size();
    while (m_prepared < notes.size()) {
        const std::size_t at = m_prepared++;
        Cached& c = byPlace ? *m_byInput[at].entry : cachedFor(notes[at]);
        if (!c.hasHaystack) {
            haystackOf(c);
            if (deadline.hasExpired()) break;
        }
    }
    return m_prepared < notes.size();
}

bool NotesListModel::searchPrepared() const {
    return !m_list || m_prepared >= m_list->size();
}

#include "moc_notes_list_model.cpp"
