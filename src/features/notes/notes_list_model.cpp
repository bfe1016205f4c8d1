#include "features/notes/notes_list_model.h"

#include "core/utils/formats.h"
#include "core/widgets/text_limit.h"

#include <QSet>

#include <algorithm>

namespace {

// Repository lists share their texts with the cache, so most checks end at
// the pointer.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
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

NotesListModel::Cached& NotesListModel::cachedFor(const NoteItem& note) {
    auto it = m_cache.find(note.uuid);
    if (it != m_cache.end() && it->pinned == note.pinned && it->updatedAt == note.updatedAt &&
        sameText(it->title, note.title) && sameText(it->body, note.body))
        return *it;
    Cached c;
    c.title = note.title;
    c.body = note.body;
    c.updatedAt = note.updatedAt;
    c.pinned = note.pinned;
    c.row = Row{note.uuid,
                {note.uuid, cardTitle(note), preview(note.body), Formats::shortDate(note.updatedAt),
                 note.pinned}};
    return *m_cache.insert(note.uuid, std::move(c));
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
    const SearchQuery search(query);
    QList<Row> rows;
    rows.reserve(qsizetype(m_order.size()));
    for (Shown& shown : m_order) {
        if (!search.isEmpty()) {
            if (!shown.hasHaystack) {
                // The cache keeps it for the next list too.
                const auto it = m_cache.find(shown.note->uuid);
                if (it != m_cache.end() && it->hasHaystack) {
                    shown.haystack = it->haystack;
                } else {
                    shown.haystack = SearchQuery::haystack({shown.note->title, shown.note->body});
                    if (it != m_cache.end()) {
                        it->haystack = shown.haystack;
                        it->hasHaystack = true;
                    }
                }
                shown.hasHaystack = true;
            }
            if (!search.matchesNormalized(shown.haystack)) continue;
        }
        rows.append(shown.row);
    }
    if (sameQuery) {
        update(std::move(rows));
    } else {
        reset(std::move(rows));
    }
}

void NotesListModel::show(const std::vector<NoteItem>& notes, const QString& query) {
    const QString language = Formats::language();
    if (language != m_language) {
        m_cache.clear();
        m_language = language;
        m_shown = false;
    }
    const bool sameQuery = m_shown && query == m_query;
    m_query = query;

    const SearchQuery search(query);
    QList<Row> rows;
    rows.reserve(qsizetype(notes.size()));
    QSet<QString> live;
    live.reserve(qsizetype(notes.size()));
    m_list.reset();
    m_order.clear();
    // Kept for the queries typed next; a list shown without a query (after
    // a save, say) does not pay for it.
    const bool keepOrder = !search.isEmpty();
    if (keepOrder) m_order.reserve(notes.size());
    for (const NoteItem *note : ordered(notes)) {
        live.insert(note->uuid);
        Cached& c = cachedFor(*note);
        if (!search.isEmpty() && !c.hasHaystack) {
            c.haystack = SearchQuery::haystack({note->title, note->body});
            c.hasHaystack = true;
        }
        if (keepOrder) m_order.push_back({note, c.row, c.haystack, c.hasHaystack});
        if (!search.isEmpty() && !search.matchesNormalized(c.haystack)) continue;
        rows.append(c.row);
    }
    // Deleted notes leave the cache too.
    if (m_cache.size() > live.size()) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            it = live.contains(it.key()) ? std::next(it) : m_cache.erase(it);
        }
    }
    m_shown = true;
    if (sameQuery) {
        update(std::move(rows));
    } else {
        reset(std::move(rows));
    }
}

bool NotesListModel::prepareSearch(const QDeadlineTimer& deadline) {
    // A new language shows the list again, which asks again.
    if (!m_list || Formats::language() != m_language) return false;
    const std::vector<NoteItem>& notes = *m_list;
    while (m_prepared < notes.size()) {
        Cached& c = cachedFor(notes[m_prepared++]);
        if (!c.hasHaystack) {
            c.haystack = SearchQuery::haystack({c.title, c.body});
            c.hasHaystack = true;
            if (deadline.hasExpired()) break;
        }
    }
    return m_prepared < notes.size();
}

bool NotesListModel::searchPrepared() const {
    return !m_list || m_prepared >= m_list->size();
}
