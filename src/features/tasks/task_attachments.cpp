/*
 * Uploads, lists, previews and saves a task's attachments. A shared registry counts the running
 * uploads of each owner and collects finished ones for tracked owners, so a result is kept even
 * when the presenter that started it is gone; settled() waits until an owner has none running. The
 * presenter never edits its own list: it emits changed() with the new one and takes over what
 * setAttachments() brings. Each tile fetches its picture and saves its file by itself. The
 * coroutines check a QPointer after their awaits before they touch members.
 */
#include "features/tasks/task_attachments.h"

#include "core/attachments/attachment_picker.h"
#include "core/l10n/localization.h"
#include "core/providers/provider_registry.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/utils/screen_call.h"

#include <QCoroSignal>
#include <QVariantMap>

#include <memory>

void AttachmentUploads::track(const QString& owner) {
    // Tracking an owner again keeps the results already collected; a plain insert would replace
    // them with an empty list.
    if (!m_finished.contains(owner)) m_finished.insert(owner, {});
}

void AttachmentUploads::forget(const QString& owner) {
    // A count above zero stays, because the running upload will still call end() and settled() may
    // be waiting on it. Its result is dropped, as the owner is no longer tracked.
    if (pending(owner) == 0) m_pending.remove(owner);
    m_finished.remove(owner);
}

void AttachmentUploads::begin(const QString& owner) {
    ++m_pending[owner];
}

void AttachmentUploads::end(const QString& owner, const std::optional<TaskAttachment>& uploaded) {
    auto it = m_pending.find(owner);
    // The entry goes when the last upload ends: two begins give 2, the first end leaves 1, the
    // second reaches 0 and erases it.
    if (it != m_pending.end() && --*it <= 0) m_pending.erase(it);
    if (uploaded) {
        auto finished = m_finished.find(owner);
        if (finished != m_finished.end()) finished->append(*uploaded);
    }
    // Emitted last, so whoever wakes on it finds the count lowered and the result stored.
    emit ended(owner);
}

// The signal fires for every owner, so the count is checked again after each one. The owner is
// taken by value because the coroutine outlives the caller's string.
QCoro::Task<void> AttachmentUploads::settled(QString owner) {
    while (pending(owner) > 0) co_await qCoro(this, &AttachmentUploads::ended);
}

AttachmentUploads& attachmentUploadsProvider() {
    static std::unique_ptr<AttachmentUploads> slot;
    return Providers::instance(slot, [] { return std::make_unique<AttachmentUploads>(); });
}

TaskAttachmentsPresenter::TaskAttachmentsPresenter(QObject *parent) : QObject(parent) {}

void TaskAttachmentsPresenter::setUuid(const QString& uuid) {
    updateProperty(m_uuid, uuid, this, &TaskAttachmentsPresenter::uuidChanged);
}

void TaskAttachmentsPresenter::setAttachments(const QVariantList& list) {
    // An equal list emits nothing, so handing back the list from changed() a second time causes no
    // further update.
    if (list == m_attachments) return;
    m_attachments = list;
    emit attachmentsChanged();
}

void TaskAttachmentsPresenter::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &TaskAttachmentsPresenter::busyChanged);
}

void TaskAttachmentsPresenter::pick(QQuickItem *context) {
    if (m_busy) return;
    // The item may be destroyed before the picker asks for it; the pointer is then null instead of
    // dangling.
    QPointer<QQuickItem> at(context);
    auto uploading = upload(context, [at]() -> QCoro::Task<std::optional<AttachmentFile>> {
        auto picking = pickAttachment(at.data());
        co_return co_await std::move(picking);
    });
    ScreenCall::start(this, std::move(uploading), "task attachment upload");
}

QCoro::Task<void> TaskAttachmentsPresenter::upload(const QQuickItem *context,
                                                   AttachmentService::Pick pick) {
    const auto host = SnackHost::capture(context);
    QPointer<TaskAttachmentsPresenter> self(this);
    // Copied, so that begin() and end() name the same owner even if setUuid() is called during the
    // upload.
    const QString owner = m_uuid;
    auto& uploads = attachmentUploadsProvider();
    bool began = false;
    std::optional<TaskAttachment> uploaded;
    std::optional<QString> failure;
    try {
        // Built before the await: this compiler mishandles temporaries inside co_await.
        std::function<void()> onUploading = [self, owner, &uploads, &began] {
            // Runs when the upload starts, not when the picker opens, so a cancelled pick neither
            // counts nor shows busy. The flag lives in this coroutine's frame, so the callback
            // must not be called after the await below has ended.
            began = true;
            uploads.begin(owner);
            if (self) self->setBusy(true);
        };
        auto uploading = attachmentServiceProvider().pickAndUpload(std::move(pick), owner,
                                                                   std::move(onUploading));
        uploaded = co_await std::move(uploading);
    } catch (const AttachmentException& e) {
        failure = attachmentErrorMessage(e.error());
        qCDebug(lcAttachments).noquote() << "task attachment upload failed:" << e.what();
    } catch (const std::exception& e) {
        failure = Localization::text("tasks.attachment_failed");
        qCDebug(lcAttachments).noquote() << "task attachment upload failed:" << e.what();
    } catch (...) {
        failure = Localization::text("tasks.attachment_failed");
        qCDebug(lcAttachments).noquote() << "task attachment upload failed: unknown error";
    }
    // Comes before the check of self, since the count must fall even when the presenter is gone.
    // Without the flag, a cancelled pick would lower the count of another running upload from 1 to
    // 0 and release settled() too early.
    if (began) uploads.end(owner, uploaded);
    if (!self) co_return;
    setBusy(false);
    if (failure && host) host->show(*failure);
    if (uploaded) {
        // Built from the list as it is now, so an attachment removed during the upload does not
        // come back.
        QVariantList next = m_attachments;
        next.append(attachmentToMap(*uploaded));
        emit changed(next);
    }
}

void TaskAttachmentsPresenter::remove(const QString& uuid) {
    QVariantList next;
    for (const QVariant& v : std::as_const(m_attachments))
        if (v.toMap().value(QStringLiteral("uuid")).toString() != uuid) next.append(v);
    // An unknown uuid leaves the size unchanged and emits nothing. With three entries and one
    // match, changed() carries the other two.
    if (next.size() != m_attachments.size()) emit changed(next);
}

AttachmentTileController::AttachmentTileController(QObject *parent) : QObject(parent) {}

void AttachmentTileController::setAttachment(const QVariant& value) {
    const TaskAttachment next = attachmentFromMap(value.toMap());
    if (next == m_attachment) return;
    m_attachment = next;
    emit attachmentChanged();
    // One download per tile, for pictures only.
    if (m_attachment.isImage() && !m_started) {
        m_started = true;
        // The image state is 1 while loading, then 2 with a picture or 3 without one.
        m_imageState = 1;
        emit imageChanged();
        ScreenCall::start(this, loadImage(), "attachment thumbnail");
    }
}

QString AttachmentTileController::name() const {
    return AttachmentService::safeFileName(m_attachment.name);
}

QString AttachmentTileController::sizeText() const {
    return AttachmentService::shownSize(m_attachment.size);
}

QCoro::Task<void> AttachmentTileController::loadImage() {
    QPointer<AttachmentTileController> self(this);
    QByteArray bytes;
    bool ok = false;
    try {
        auto loading = attachmentServiceProvider().bytes(m_attachment);
        bytes = co_await std::move(loading);
        // A download that cannot be decoded counts as failed: its bytes are dropped and the state
        // becomes 3, as after an exception.
        ok = !AttachmentService::decodeImage(bytes).isNull();
    } catch (...) {
        ScreenCall::logFailure("attachment thumbnail", std::current_exception());
    }
    if (!self) co_return;
    m_bytes = ok ? bytes : QByteArray();
    m_imageState = ok ? 2 : 3;
    emit imageChanged();
}

void AttachmentTileController::save(QQuickItem *context) {
    if (m_saving) return;
    ScreenCall::start(this, saveTask(context), "attachment save");
}

QCoro::Task<void> AttachmentTileController::saveTask(const QQuickItem *context) {
    const auto host = SnackHost::capture(context);
    QPointer<AttachmentTileController> self(this);
    // Set before the first await, so a second save() returns at its check while this one runs.
    m_saving = true;
    emit savingChanged();
    // A copy, because setAttachment() may give the tile another file while this one is being
    // saved.
    const TaskAttachment attachment = m_attachment;
    std::optional<QString> message;
    try {
        auto saving = attachmentServiceProvider().saveToDevice(attachment);
        // A false result sets no message, so the save then ends without a toast.
        if (co_await std::move(saving)) message = Localization::text("tasks.attachment_saved");
    } catch (const AttachmentException& e) {
        message = attachmentErrorMessage(e.error());
    } catch (...) {
        ScreenCall::logFailure("attachment save", std::current_exception());
        message = Localization::text("tasks.attachment_failed");
    }
    if (!self) co_return;
    m_saving = false;
    emit savingChanged();
    if (message && host) host->show(*message);
}
