#pragma once

#include "core/screens/searched_list_presenter.h"
#include "features/clients/clients_list_model.h"

#include <QtQml/qqmlregistration.h>

// The clients page: the cards for the typed query. It watches clients,
// projects and payments. Empty: no client shown and no query word.
class ClientsPresenter : public SearchedListPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClientsListModel *clients READ clients CONSTANT)

  public:
    explicit ClientsPresenter(QObject *parent = nullptr);

    [[nodiscard]] ClientsListModel *clients() const { return m_model; }

  private:
    State refill() override;

    ClientsListModel *m_model;
};
