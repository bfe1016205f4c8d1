/*
 * Funnels each change of query, watched record or language into rebuild(), which calls the page's
 * refill() and keeps the face it returns.
 */
#include "core/screens/searched_list_presenter.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"

void SearchedListPresenter::setQuery(const QString& query) {
    if (!updateProperty(m_query, query, this, &SearchedListPresenter::queryChanged)) return;
    rebuild();
}

void SearchedListPresenter::watch(std::initializer_list<RecordRepoModel *> repos) {
    for (RecordRepoModel *repo : repos)
        connect(repo, &RecordRepoModel::itemsChanged, this, &SearchedListPresenter::rebuild);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &SearchedListPresenter::rebuild);
    // refill() is virtual, so a call from this base class's own constructor would not reach the
    // page's override.
    rebuild();
}

void SearchedListPresenter::rebuild() {
    updateProperty(m_state, refill(), this, &SearchedListPresenter::stateChanged);
}

#include "moc_searched_list_presenter.cpp"
