/*
 * Fills the client card model from three repositories and the current query, then derives the list
 * state from the rows left.
 */
#include "features/clients/clients_presenter.h"

#include "core/repos/repos.h"
#include "core/utils/search_query.h"

ClientsPresenter::ClientsPresenter(QObject *parent)
    : SearchedListPresenter(parent), m_model(new ClientsListModel(this)) {
    watch({&clientsRepoProvider(), &projectsRepoProvider(), &paymentRecordsRepoProvider()});
}

SearchedListPresenter::State ClientsPresenter::refill() {
    m_model->show(clientsRepoProvider().items(), projectsRepoProvider().items(),
                  paymentRecordsRepoProvider().items(), query());
    if (m_model->count() > 0) return List;
    // With no rows, only a query that still holds something once parsed gives NoMatch.
    return SearchQuery(query()).isEmpty() ? Empty : NoMatch;
}

#include "moc_clients_presenter.cpp"
