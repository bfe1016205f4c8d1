#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "core/utils/search_query.h"

#include <QtQml/qqmlregistration.h>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The note cards: pinned notes first, then the latest changed, kept to those
// the query finds in title and body. Each note's finished row and search text
// are kept until the note itself changes, so one saved note costs one row.
class NotesListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the notes screen")

  public:
    enum Role { UuidRole = Qt::UserRole + 1, TitleRole, PreviewRole, DateTextRole, PinnedRole };

    // A card never lays out more of the body than this.
    static constexpr int kPreviewLines = 4;
    static constexpr int kPreviewLength = 600;

    explicit NotesListModel(QObject *parent = nullptr);

    // Pinned before unpinned, then the later updatedAt first; ties keep the
    // repository's order.
    [[nodiscard]] static std::vector<const NoteItem *> ordered(const std::vector<NoteItem>& notes);
    // The body's first lines, cut to the preview's length.
    [[nodiscard]] static QString preview(const QString& body);
    // The title, or the long date of the last change when it has none.
    [[nodiscard]] static QString cardTitle(const NoteItem& note);

    // The list for these notes and query: a keyed update when only the notes
    // changed, a reset when the query or the language did.
    void show(const std::vector<NoteItem>& notes, const QString& query);
    // The same for a list the repository handed out. Such a list never
    // changes, so while it and the language stay, another query reuses its
    // order and rows instead of sorting and looking up every note again.
    void show(const std::shared_ptr<const std::vector<NoteItem>>& notes, const QString& query);

    // Makes the search texts of the list shown last, ahead of its first
    // search, until the deadline; true while some are left.
    bool prepareSearch(const QDeadlineTimer& deadline);
    [[nodiscard]] bool searchPrepared() const;

  private:
    struct Cached {
        QString title;
        QString body;
        QDateTime updatedAt;
        // updatedAt as an instant, the sort's key (the least for none).
        qint64 updatedKey = 0;
        bool pinned = false;
        Row row;
        // Made on the first search that needs it: the distinct words of the
        // title and body.
        QString haystack;
        bool hasHaystack = false;
        // The show that last counted this note.
        quint64 seen = 0;
    };
    [[nodiscard]] static bool holds(const Cached& c, const NoteItem& note);
    Cached& cachedFor(const NoteItem& note);
    // The entry's search text, made once.
    static const QString& haystackOf(Cached& c);
    // One note of the last list shown, in its order.
    // Its row and search text are copied beside it, so a query reads them
    // from this array alone.
    struct Shown {
        Cached *cached = nullptr;
        Row row;
        QString haystack;
    };

    // Entries keep their place in memory while they live, so the lists below
    // can point at them.
    std::unordered_map<QString, Cached> m_cache;
    // Each note of the last list shown, by its place there, with the
    // addresses of its entry's texts. The repository keeps its order and
    // shares the texts of a note it did not change, so the next list mostly
    // finds each note where it was and tells it unchanged from this flat array
    // alone: the entry holds those texts, so their addresses cannot be taken
    // by other texts while it lives.
    struct Placed {
        Cached *entry = nullptr;
        const QChar *uuid = nullptr;
        const QChar *title = nullptr;
        const QChar *body = nullptr;
        qsizetype uuidSize = 0;
        qsizetype titleSize = 0;
        qsizetype bodySize = 0;
        QDateTime updatedAt;
        qint64 updatedKey = 0;
        bool pinned = false;

        [[nodiscard]] bool holds(const NoteItem& note) const;
    };
    [[nodiscard]] static Placed placed(Cached *entry);
    // Shows the rows of these entries, in this order: a reset for a new
    // query, else a keyed update, or only the rows made since the last show
    // when the entries are the same.
    // rowsOf, when given, makes the entries' rows.
    void shown(std::vector<Cached *> entries, bool sameQuery,
               const std::function<QList<Row>()>& rowsOf = {});
    std::vector<Placed> m_byInput;
    // A note of the last list by its place there, with its sort key.
    struct Sorted {
        qint64 updated = 0;
        Cached *entry = nullptr;
        quint32 at = 0;
        bool pinned = false;

        // Pinned first, then the later change; ties keep the list's order.
        [[nodiscard]] bool before(const Sorted& other) const;
    };
    // Every note of the last list in the cards' order, before the query
    // picks. A list that changed a few notes in place moves only those.
    std::vector<Sorted> m_sorted;
    // Sorts the notes at these places in again, their keys taken from
    // m_byInput; the others keep their order.
    void sortAgain(const std::vector<quint32>& changed);
    // The entries of the rows shown, in their order.
    std::vector<Cached *> m_shownEntries;
    // The entries whose rows were made again since the last show.
    std::vector<Cached *> m_remade;
    quint64 m_generation = 0;
    QString m_language;
    QString m_query;
    bool m_shown = false;
    // The list m_order was made from (its notes stay alive with it); none
    // after a show from a plain vector. m_order is made by a show with a
    // query only.
    std::shared_ptr<const std::vector<NoteItem>> m_list;
    std::vector<Shown> m_order;
    // How far prepareSearch has come in m_list.
    std::size_t m_prepared = 0;
};
