#include "features/clients/clients_presenter.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"
#include "core/utils/search_query.h"

ClientsPresenter::ClientsPresenter(QObject *parent)
    : QObject(parent), m_model(new ClientsListModel(this)) {
    for (RecordRepoModel *repo : std::initializer_list<RecordRepoModel *>{
             &clientsRepoProvider(), &projectsRepoProvider(), &paymentRecordsRepoProvider()})
        connect(repo, &RecordRepoModel::itemsChanged, this, &ClientsPresenter::rebuild);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &ClientsPresenter::rebuild);
    rebuild();
}

void ClientsPresenter::setQuery(const QString& query) {
    if (!updateProperty(m_query, query, this, &ClientsPresenter::queryChanged)) return;
    rebuild();
}

void ClientsPresenter::rebuild() {
    m_model->show(clientsRepoProvider().items(), projectsRepoProvider().items(),
                  paymentRecordsRepoProvider().items(), m_query);
    const State state = m_model->count() > 0             ? List
                        : SearchQuery(m_query).isEmpty() ? Empty
                                                         : NoMatch;
    updateProperty(m_state, state, this, &ClientsPresenter::stateChanged);
}
