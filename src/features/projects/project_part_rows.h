#pragma once

#include "core/models/row_list_model.h"
#include "core/repos/repos.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "features/projects/view_question.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

class QQuickItem;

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

    // Asks with the delete wording, then deletes the record with undo on the
    // toast layer of context's window (captured now: the row may go first).
    Q_INVOKABLE void askDelete(QQuickItem *context, const QString& uuid);
    // True when the record went. Nothing is asked while another question is
    // open; a record gone meanwhile is left alone.
    QCoro::Task<bool> deleteTask(std::optional<SnackHandle> host, QString uuid);

  signals:
    // A failed step; key is the toast's translation key.
    void failed(const QString& key);

  protected:
    ProjectPartRows(std::initializer_list<std::pair<int, QByteArray>> roles, QObject *parent);

    // Deletes the stored record uuid, offering its undo through host; false
    // when there is no such record.
    virtual bool removeRecord(const QString& uuid, const std::optional<SnackHandle>& host) = 0;

    template <class T>
    static bool removeFrom(EntityRepo<T>& repo, const QString& uuid,
                           const std::optional<SnackHandle>& host) {
        const auto record = repo.byUuid(uuid);
        if (!record) return false;
        repo.remove(uuid);
        if (host) CascadeDetail::showUndo(*host, [&repo, r = *record] { repo.save(r); });
        return true;
    }

  private:
    ViewQuestion *m_question;
};
