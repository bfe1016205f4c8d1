/*
 * Feeds the notes list and the typed query to the model, and tells the screen which state to show.
 */
#include "features/notes/notes_presenter.h"

#include "core/repos/repos.h"
#include "core/screens/ahead_work.h"

NotesPresenter::NotesPresenter(QObject *parent)
    : SearchedListPresenter(parent), m_model(new NotesListModel(this)) {
    watch({&notesRepoProvider()});
}

SearchedListPresenter::State NotesPresenter::refill() {
    const auto notes = notesRepoProvider().list();
    m_model->show(notes, query());
    // The first search finds the notes' search texts made.
    if (!m_model->searchPrepared()) {
        // The job returns true while search texts remain to be made.
        AheadWork::instance().post(this, [this](const QDeadlineTimer& deadline) {
            return m_model->prepareSearch(deadline);
        });
    }
    // Checked first, since a list without notes also gives zero rows.
    if (notes->empty()) return Empty;
    return m_model->count() == 0 ? NoMatch : List;
}

#include "moc_notes_presenter.cpp"
