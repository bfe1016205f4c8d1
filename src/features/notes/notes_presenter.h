#pragma once

#include "core/screens/searched_list_presenter.h"
#include "features/notes/notes_list_model.h"

#include <QtQml/qqmlregistration.h>

// The notes screen: the cards for the typed query. It watches the notes
// list. Empty: no note at all, so the screen shows no search box.
class NotesPresenter : public SearchedListPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotesListModel *notes READ notes CONSTANT)

  public:
    explicit NotesPresenter(QObject *parent = nullptr);

    [[nodiscard]] NotesListModel *notes() const { return m_model; }

  private:
    State refill() override;

    NotesListModel *m_model;
};
