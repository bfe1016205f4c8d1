#pragma once

#include "core/models/row_list_model.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/widgets/delete_with_undo.h"
#include "features/projects/view_question.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// What a project's milestone and scope-change lists share: the questions
// they put to their view, the failures they report, and a row's delete
// after the question, with undo.
class ProjectPartRows : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each part of a project makes its own list")
    Q_PROPERTY(ViewQuestion *question READ question CONSTANT)

  public:
    [[nodiscard]] ViewQuestion *question() const { return m_question; }

    // Asks with the delete wording, then deletes the record and hands the
    // view its undo through deleted().
    Q_INVOKABLE void askDelete(const QString& uuid);
    // True when the record went. Nothing is asked while another question is
    // open; a record gone meanwhile is left alone.
    QCoro::Task<bool> deleteTask(QString uuid);

  signals:
    // A failed step; key is the toast's translation key.
    void failed(const QString& key);
    // A record went; the view offers undo on its own toast (the row is gone
    // by then). The undo belongs to whoever takes it.
    void deleted(DeletionUndo *undo);

  protected:
    ProjectPartRows(std::initializer_list<std::pair<int, QByteArray>> roles, QObject *parent);

    // Deletes the stored record uuid and returns what brings it back; none
    // when there is no such record.
    virtual std::optional<DeletedBundle> removeRecord(const QString& uuid) = 0;

    template <class T>
    static std::optional<T> removeFrom(EntityRepo<T>& repo, const QString& uuid) {
        auto record = repo.byUuid(uuid);
        if (record) repo.remove(uuid);
        return record;
    }

  private:
    ViewQuestion *m_question;
};
