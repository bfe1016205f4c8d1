#pragma once

#include "core/models/models.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/widgets/snack_host.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QQuickItem;
class QQmlEngine;
class QJSEngine;

// Asks the user whether to delete; true lets the deletion go ahead.
using ConfirmDelete = std::function<QCoro::Task<bool>(QString message)>;

// "Delete this item?", then, when anything goes with it, the list of what does.
[[nodiscard]] QString cascadeConfirmMessage(const DeleteImpact& impact);

// "Deleted" with an undo button that restores the bundle; without a host the
// deletion simply stands.
void offerUndo(const std::optional<SnackHandle>& host, DeletedBundle bundle);

// One record of any collection, after a plain confirmation, with undo.
template <class T>
QCoro::Task<bool> removeWithUndo(std::optional<SnackHandle> host, EntityRepo<T>& repo, T record,
                                 ConfirmDelete confirm, bool confirmed = false,
                                 std::optional<QString> message = std::nullopt);

// A task with its checklist and attachment list, after a confirmation that
// names its files.
QCoro::Task<bool> deleteTaskWithUndo(std::optional<SnackHandle> host, TaskItem task,
                                     ConfirmDelete confirm, bool confirmed = false);

namespace CascadeDetail {
[[nodiscard]] QString defaultConfirmText();
void showUndo(const SnackHandle& host, std::function<void()> undo);
}  // namespace CascadeDetail

template <class T>
QCoro::Task<bool> removeWithUndo(std::optional<SnackHandle> host, EntityRepo<T>& repo, T record,
                                 ConfirmDelete confirm, bool confirmed,
                                 std::optional<QString> message) {
    if (!confirmed) {
        const QString text = message.value_or(CascadeDetail::defaultConfirmText());
        if (!confirm || !co_await confirm(text)) co_return false;
    }
    repo.remove(record.uuid);
    if (host) {
        CascadeDetail::showUndo(*host, [&repo, record] { repo.save(record); });
    }
    co_return true;
}

// Deletions for views: each asks nothing (the view has confirmed with the
// message given here), captures the toast host of context at once, deletes,
// and offers undo. A failure shows "common.delete_failed".
class Cascades : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static Cascades *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE [[nodiscard]] QString clientConfirmMessage(const QString& clientUuid) const;
    Q_INVOKABLE [[nodiscard]] QString projectConfirmMessage(const QString& projectUuid) const;
    Q_INVOKABLE [[nodiscard]] QString taskConfirmMessage(const QString& taskUuid) const;

    Q_INVOKABLE void deleteClient(QQuickItem *context, const QString& clientUuid);
    Q_INVOKABLE void deleteProject(QQuickItem *context, const QString& projectUuid);
    Q_INVOKABLE void deleteTask(QQuickItem *context, const QString& taskUuid);
    // Any other record by its collection name, undone through its repository
    // (not invoices or payments: those are deleted without undo elsewhere).
    Q_INVOKABLE void removeRecord(QQuickItem *context, const QString& collection,
                                  const QString& uuid);
};

// A deletion's undo handed to a view, which offers it on its own toast (the
// screen that deleted may close at once). It belongs to the script engine,
// so it lives as long as the toast's action holds it.
class DeletionUndo : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    explicit DeletionUndo(DeletedBundle bundle, QObject *parent = nullptr);
    // Brings the bundle back; a second call does nothing.
    Q_INVOKABLE void restore();

  private:
    std::optional<DeletedBundle> m_bundle;
};
