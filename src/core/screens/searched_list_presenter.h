#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <initializer_list>

class RecordRepoModel;

// A page that lists records for a typed query and shows one of three faces:
// nothing to list, the list, or nothing the query finds. It rebuilds when
// the query, the language or one of the records it watches changes, and
// writes nothing itself. Each page decides what it lists and when it is
// empty.
class SearchedListPresenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

  public:
    enum State { Empty, List, NoMatch };
    Q_ENUM(State)

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] State state() const { return m_state; }

    Q_INVOKABLE void clearQuery() { setQuery({}); }

  signals:
    void queryChanged();
    void stateChanged();

  protected:
    explicit SearchedListPresenter(QObject *parent) : QObject(parent) {}

    // Rebuilds on every change of these and of the language, and once now.
    // Called by the page's constructor, once its list exists.
    void watch(std::initializer_list<RecordRepoModel *> repos);
    // Shows what the query finds; the face that leaves.
    virtual State refill() = 0;

  private:
    void rebuild();

    QString m_query;
    State m_state = Empty;
};
