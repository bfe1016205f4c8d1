#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "core/utils/search_query.h"

#include <QtQml/qqmlregistration.h>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <memory>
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
        bool pinned = false;
        Row row;
        // Made on the first search that needs it.
        QString haystack;
        bool hasHaystack = false;
    };
    Cached& cachedFor(const NoteItem& note);
    // One note of the last list shown, in its order.
    struct Shown {
        const NoteItem *note = nullptr;
        Row row;
        QString haystack;
        bool hasHaystack = false;
    };

    QHash<QString, Cached> m_cache;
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
