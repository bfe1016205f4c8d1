#pragma once

#include "features/notes/notes_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The notes screen: the cards for the typed query, and which of its three
// faces shows. It watches the notes list and writes nothing itself.
class NotesPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotesListModel *notes READ notes CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

  public:
    // Empty: no note at all (no search box); NoMatch: the query leaves none.
    enum State { Empty, List, NoMatch };
    Q_ENUM(State)

    explicit NotesPresenter(QObject *parent = nullptr);

    [[nodiscard]] NotesListModel *notes() const { return m_model; }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] State state() const { return m_state; }

    Q_INVOKABLE void clearQuery() { setQuery({}); }

  signals:
    void queryChanged();
    void stateChanged();

  private:
    void rebuild();

    NotesListModel *m_model;
    QString m_query;
    State m_state = Empty;
};
