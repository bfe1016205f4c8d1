#pragma once

#include "features/clients/clients_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The clients page: the cards for the typed query and which face shows. It
// watches clients, projects and payments and writes nothing itself.
class ClientsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClientsListModel *clients READ clients CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

  public:
    // Empty: no client shown and no query word; NoMatch: the query leaves none.
    enum State { Empty, List, NoMatch };
    Q_ENUM(State)

    explicit ClientsPresenter(QObject *parent = nullptr);

    [[nodiscard]] ClientsListModel *clients() const { return m_model; }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] State state() const { return m_state; }

    Q_INVOKABLE void clearQuery() { setQuery({}); }

  signals:
    void queryChanged();
    void stateChanged();

  private:
    void rebuild();

    ClientsListModel *m_model;
    QString m_query;
    State m_state = Empty;
};
