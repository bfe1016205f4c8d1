#include "features/notes/notes_presenter.h"

#include "core/repos/repos.h"

NotesPresenter::NotesPresenter(QObject *parent)
    : SearchedListPresenter(parent), m_model(new NotesListModel(this)) {
    watch({&notesRepoProvider()});
}

SearchedListPresenter::State NotesPresenter::refill() {
    const auto notes = notesRepoProvider().list();
    m_model->show(notes, query());
    if (notes->empty()) return Empty;
    return m_model->count() == 0 ? NoMatch : List;
}
