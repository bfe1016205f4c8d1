/*
 * Uploads, lists, previews and saves a task's files. TaskAttachmentsPresenter uploads a picked
 * file and hands the form a new list through changed, leaving its own list alone until the form
 * sets it. AttachmentUploads counts uploads by owner uuid outside the presenters, so the count
 * outlives the one that began them, and it keeps the results for tracked owners.
 * AttachmentTilePresenter serves one row. The presenters' coroutines hold a QPointer to their
 * object and test it after the await, before touching its members.
 */
#include "core/shared/task_attachments.h"

#include "core/attachments/attachment_picker.h"
#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/utils/provider_registry.h"

#include <QCoroSignal>
#include <QVariantMap>

#include <memory>

namespace {

constexpr const char *kFailedKey = "tasks.attachment_failed";

// The toast's key for a refused or failed file, as attachmentErrorMessage words it.
const char *errorKey(AttachmentError error) {
    // There is no default label, so a compiler can warn when an error is added without a key. A
    // network error leaves the switch and gets the general key.
    switch (error) {
        case AttachmentError::tooLarge:
            return "tasks.attachment_too_large";
        case AttachmentError::storageFull:
            return "tasks.attachment_storage_full";
        case AttachmentError::blockedType:
            return "tasks.attachment_type_blocked";
        case AttachmentError::pickFailed:
            return "tasks.attachment_pick_failed";
        case AttachmentError::serverUnavailable:
            return "tasks.attachment_server_unavailable";
        case AttachmentError::network:
            break;
    }
    return kFailedKey;
}

}  // namespace

// Tracking an owner twice keeps the files already collected. For an owner that is not tracked, end
// still lowers the count but keeps no file.
void AttachmentUploads::track(const QString& owner) {
    if (!m_finished.contains(owner)) m_finished.insert(owner, {});
}

// A count above zero stays, so that uploads still running can be ended properly and settled keeps
// waiting for them.
void AttachmentUploads::forget(const QString& owner) {
    if (pending(owner) == 0) m_pending.remove(owner);
    m_finished.remove(owner);
}

void AttachmentUploads::begin(const QString& owner) {
    ++m_pending[owner];
}

// The count drops and the file is stored before ended is emitted, so whoever wakes on the signal
// sees both. With two uploads the count goes from 2 to 1 and the entry stays; the second end
// brings it to 0 and erases it.
void AttachmentUploads::end(const QString& owner, const std::optional<TaskAttachment>& uploaded) {
    auto it = m_pending.find(owner);
    if (it != m_pending.end() && --*it <= 0) m_pending.erase(it);
    if (uploaded) {
        auto finished = m_finished.find(owner);
        if (finished != m_finished.end()) finished->append(*uploaded);
    }
    emit ended(owner);
}

// The signal fires for every owner and after each single upload, hence the loop: a wake-up may
// concern another record or leave others pending. With nothing pending it completes without
// waiting.
QCoro::Task<void> AttachmentUploads::settled(QString owner) {
    while (pending(owner) > 0) co_await qCoro(this, &AttachmentUploads::ended);
}

AttachmentUploads& attachmentUploadsProvider() {
    static std::unique_ptr<AttachmentUploads> slot;
    return Providers::instance(slot, [] { return std::make_unique<AttachmentUploads>(); });
}

TaskAttachmentsPresenter::TaskAttachmentsPresenter(QObject *parent) : ScreenReporter(parent) {}

void TaskAttachmentsPresenter::setUuid(const QString& uuid) {
    updateProperty(m_uuid, uuid, this, &TaskAttachmentsPresenter::uuidChanged);
}

void TaskAttachmentsPresenter::setAttachments(const QVariantList& list) {
    if (list == m_attachments) return;
    m_attachments = list;
    emit attachmentsChanged();
}

void TaskAttachmentsPresenter::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &TaskAttachmentsPresenter::busyChanged);
}

void TaskAttachmentsPresenter::pick() {
    if (m_busy) return;
    auto uploading = upload([]() -> QCoro::Task<std::optional<AttachmentFile>> {
        auto picking = pickAttachment(nullptr);
        co_return co_await std::move(picking);
    });
    ScreenCall::start(this, std::move(uploading), "task attachment upload");
}

QCoro::Task<void> TaskAttachmentsPresenter::upload(AttachmentService::Pick pick) {
    QPointer<TaskAttachmentsPresenter> self(this);
    // Copied because the uuid property may change during the wait, and end must name the same
    // owner as begin.
    const QString owner = m_uuid;
    auto& uploads = attachmentUploadsProvider();
    bool began = false;
    std::optional<TaskAttachment> uploaded;
    const char *failure = nullptr;
    try {
        // Built before the await: this compiler mishandles temporaries inside co_await.
        std::function<void()> onUploading = [self, owner, &uploads, &began] {
            // Tells an upload that started from a pick that ended earlier, so that end is called
            // only after a matching begin.
            began = true;
            uploads.begin(owner);
            if (self) self->setBusy(true);
        };
        auto uploading = attachmentServiceProvider().pickAndUpload(std::move(pick), owner,
                                                                   std::move(onUploading));
        uploaded = co_await std::move(uploading);
    } catch (const AttachmentException& e) {
        failure = errorKey(e.error());
        qCDebug(lcAttachments).noquote() << "task attachment upload failed:" << e.what();
    } catch (const std::exception& e) {
        failure = kFailedKey;
        qCDebug(lcAttachments).noquote() << "task attachment upload failed:" << e.what();
    } catch (...) {
        failure = kFailedKey;
        qCDebug(lcAttachments).noquote() << "task attachment upload failed: unknown error";
    }
    // Comes before the test of self because the count belongs to the owner: even with the
    // presenter gone, the file must reach the finished list and settled must be able to complete.
    if (began) uploads.end(owner, uploaded);
    if (!self) co_return;
    setBusy(false);
    if (failure) emit failed(QString::fromLatin1(failure));
    if (uploaded) {
        // Read after the upload, so changes made to the list meanwhile are kept.
        QVariantList next = m_attachments;
        next.append(attachmentToMap(*uploaded));
        emit changed(next);
    }
}

QString TaskAttachmentsPresenter::toastText(const QString& key) {
    // Only the too-large message names the limit; the others ignore it.
    return Localization::text(key, {{QStringLiteral("mb"), attachmentLimitMb()}});
}

void TaskAttachmentsPresenter::remove(const QString& uuid) {
    QVariantList next;
    for (const QVariant& v : std::as_const(m_attachments))
        if (v.toMap().value(QStringLiteral("uuid")).toString() != uuid) next.append(v);
    // Equal sizes mean that no entry had this uuid, and the form is not told of a change.
    if (next.size() != m_attachments.size()) emit changed(next);
}

AttachmentTilePresenter::AttachmentTilePresenter(QObject *parent) : ScreenReporter(parent) {}

void AttachmentTilePresenter::setAttachment(const QVariant& value) {
    const TaskAttachment next = attachmentFromMap(value.toMap());
    if (next == m_attachment) return;
    m_attachment = next;
    emit attachmentChanged();
    // One download per tile, for pictures only.
    if (m_attachment.isImage() && !m_started) {
        m_started = true;
        // Set before loadImage is called, since a QCoro task starts running at once and may reach
        // its final state before the call returns.
        m_image = Image::Loading;
        emit imageChanged();
        ScreenCall::start(this, loadImage(), "attachment thumbnail");
    }
}

QString AttachmentTilePresenter::name() const {
    return AttachmentService::safeFileName(m_attachment.name);
}

QString AttachmentTilePresenter::sizeText() const {
    return AttachmentService::shownSize(m_attachment.size);
}

QCoro::Task<void> AttachmentTilePresenter::loadImage() {
    QPointer<AttachmentTilePresenter> self(this);
    QByteArray bytes;
    bool ok = false;
    try {
        auto loading = attachmentServiceProvider().bytes(m_attachment);
        bytes = co_await std::move(loading);
        // Bytes that arrive but do not decode as a picture count as a failure, and the tile then
        // holds no bytes.
        ok = !AttachmentService::decodeImage(bytes).isNull();
    } catch (...) {
        ScreenCall::logFailure("attachment thumbnail", std::current_exception());
    }
    if (!self) co_return;
    m_bytes = ok ? bytes : QByteArray();
    m_image = ok ? Image::Loaded : Image::Failed;
    emit imageChanged();
}

void AttachmentTilePresenter::save() {
    if (m_saving) return;
    ScreenCall::start(this, saveTask(), "attachment save");
}

QCoro::Task<void> AttachmentTilePresenter::saveTask() {
    QPointer<AttachmentTilePresenter> self(this);
    // Set before the first await, so a second save during this one returns early.
    m_saving = true;
    emit savingChanged();
    // A copy in the coroutine's frame, so that setAttachment during the wait does not alter what
    // is being saved.
    const TaskAttachment attachment = m_attachment;
    bool saved = false;
    const char *failure = nullptr;
    try {
        auto saving = attachmentServiceProvider().saveToDevice(attachment);
        saved = co_await std::move(saving);
    } catch (const AttachmentException& e) {
        failure = errorKey(e.error());
    } catch (...) {
        ScreenCall::logFailure("attachment save", std::current_exception());
        failure = kFailedKey;
    }
    if (!self) co_return;
    m_saving = false;
    emit savingChanged();
    // A save that returns false without an exception reports nothing; only the saving flag falls.
    if (failure)
        emit failed(QString::fromLatin1(failure));
    else if (saved)
        emit done(QStringLiteral("tasks.attachment_saved"));
}

#include "moc_task_attachments.cpp"
