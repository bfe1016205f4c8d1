#include "features/notes/notes_presenter.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"

NotesPresenter::NotesPresenter(QObject *parent)
    : QObject(parent), m_model(new NotesListModel(this)) {
    connect(&notesRepoProvider(), &RecordRepoModel::itemsChanged, this, &NotesPresenter::rebuild);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &NotesPresenter::rebuild);
    rebuild();
}

void NotesPresenter::setQuery(const QString& query) {
    if (!updateProperty(m_query, query, this, &NotesPresenter::queryChanged)) return;
    rebuild();
}

void NotesPresenter::rebuild() {
    const auto& notes = notesRepoProvider().items();
    m_model->show(notes, m_query);
    const State state = notes.empty() ? Empty : m_model->count() == 0 ? NoMatch : List;
    updateProperty(m_state, state, this, &NotesPresenter::stateChanged);
}
