/*
 * Uploads, downloads, saves and deletes attachments, and reports the storage used. Uploads check
 * the size before reading the file and again after, then post a multipart form. Downloads go
 * through a small in-memory cache, then through a limited number of slots with a first-come queue.
 * API errors are mostly turned into AttachmentException so that views deal with one set of errors.
 * The cache list, its index and its byte total describe the same entries and must change together,
 * which remember and forget take care of.
 */
#include "core/attachments/attachment_service.h"
#include "core/attachments/storage_usage.h"

#include "core/api/api_cache.h"
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/save_panel.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <coroutine>

// A download waiting for a slot: resumed from the event loop when a running
// download hands its slot over.
struct DownloadSlot {
    std::coroutine_handle<> waiting;
    // Set by release before it resumes the waiter; await_ready reads it, so a slot granted earlier
    // does not suspend at all.
    bool granted = false;
};

namespace {

// Uploads go to the same path that lists the usage.
const QString kUsagePath = QStringLiteral("attachments");

struct SlotAwaiter {
    std::shared_ptr<DownloadSlot> slot;
    bool await_ready() const noexcept { return slot->granted; }
    // Stores the handle where release can find it. The slot is shared, so it outlives whichever
    // side lets go first.
    void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiting = handle; }
    void await_resume() const noexcept {}
};

MultipartForm uploadForm(const QString& ownerUuid, const QString& fileName,
                         const QByteArray& bytes) {
    MultipartForm form;
    // A new uuid for each call, so repeating an upload sends a different one.
    form.fields.append(MultipartForm::Field{QStringLiteral("uuid"), newUuid()});
    form.fields.append(MultipartForm::Field{QStringLiteral("owner_uuid"), ownerUuid});
    // No content type of our own: the server looks at the bytes.
    form.files.append(MultipartForm::File{QStringLiteral("file"), fileName, {}, bytes});
    return form;
}

QString filePath(const QString& uuid) {
    return QStringLiteral("attachments/") + uuid;
}

// A whole number from the usage reply (truncated), the fallback when absent.
qint64 wholeNumber(const Json& reply, const char *key, qint64 fallback) {
    // Null counts as absent, but a value of another type, such as "12", throws instead of passing
    // as 0.
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return fallback;
    if (!it->is_number())
        throw RecordTypeError(std::string("storage usage: \"") + key + "\" is not a number");
    if (it->is_number_float()) return qint64(std::trunc(it->get<double>()));
    return it->get<qint64>();
}

TaskAttachment attachmentFrom(const Json& reply) {
    const auto it = reply.find("attachment");
    if (it == reply.end() || !it->is_object())
        throw std::runtime_error("upload reply has no attachment object");
    TaskAttachment attachment = TaskAttachment::fromMap(Json(*it));
    // The uuid becomes part of request paths later on.
    if (!LocalStore::isSyncableUuid(attachment.uuid))
        throw std::runtime_error("upload reply has a malformed attachment uuid");
    return attachment;
}

}  // namespace

QString attachmentErrorText(AttachmentError error) {
    static const char *const names[] = {"tooLarge",   "storageFull",       "blockedType",
                                        "pickFailed", "serverUnavailable", "network"};
    // Indexed by the enum's value, so this list must keep the order of AttachmentError.
    return QStringLiteral("AttachmentError.") + QLatin1String(names[int(error)]);
}

AttachmentException::AttachmentException(AttachmentError error)
    : std::runtime_error(attachmentErrorText(error).toStdString()), m_error(error) {}

double StorageInfo::ratio() const {
    // No limit, or one of zero or less, gives 0.0 and avoids a division by zero. Usage above the
    // limit is capped: 150 of 100 gives 1.0.
    if (!limit || *limit <= 0) return 0.0;
    return std::clamp(double(used) / double(*limit), 0.0, 1.0);
}

StorageInfo StorageInfo::fromReply(const Json& reply) {
    StorageInfo info;
    info.used = wholeNumber(reply, "used", 0);
    const auto unlimited = reply.find("unlimited");
    // Only a real true counts. The limit then stays empty even if the reply also names one, and
    // ratio gives 0.0.
    const bool isUnlimited =
        unlimited != reply.end() && unlimited->is_boolean() && unlimited->get<bool>();
    const auto limit = reply.find("limit");
    if (!isUnlimited && limit != reply.end() && !limit->is_null())
        info.limit = wholeNumber(reply, "limit", 0);
    info.maxFileBytes = wholeNumber(reply, "max_file_bytes", AttachmentService::kMaxUploadBytes);
    return info;
}

AttachmentFile AttachmentFile::fromPath(const QString& path) {
    // Shared by all copies of the read closure, so the file is loaded from disk once. A failed
    // read stores nothing, and the next call tries again. The captures live in the closures, not
    // in the coroutine frames, so the AttachmentFile must outlive a task that is still running.
    auto cached = std::make_shared<std::optional<QByteArray>>();
    AttachmentFile file;
    file.name = QFileInfo(path).fileName();
    // The size comes from the file system, so a huge file is refused before
    // a single byte of it is loaded.
    file.size = [path]() -> QCoro::Task<qint64> {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            throw std::runtime_error("picked file is not a readable file");
        co_return info.size();
    };
    file.read = [path, cached]() -> QCoro::Task<QByteArray> {
        if (!*cached) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the picked file");
            // Never more than one byte past the upload limit: enough to refuse it.
            QByteArray bytes = f.read(AttachmentService::kMaxUploadBytes + 1);
            if (f.error() != QFileDevice::NoError)
                throw std::runtime_error("cannot read the picked file");
            *cached = std::move(bytes);
        }
        // A copy: co_return moves from what it is given.
        co_return QByteArray(**cached);
    };
    return file;
}

AttachmentService::AttachmentService(std::function<ApiClient&()> api) : m_api(std::move(api)) {}

AttachmentService::~AttachmentService() = default;

// The server's codes are tested first, then a validation error on "file", then the status. A 422
// whose errors contain "file" is tooLarge, a plain 503 is serverUnavailable, and a failure without
// a status is network.
AttachmentError AttachmentService::errorFor(const ApiException& e) {
    if (e.message() == QLatin1String("storage_limit")) return AttachmentError::storageFull;
    if (e.message() == QLatin1String("file_type_not_allowed")) return AttachmentError::blockedType;
    if (const auto& body = e.body(); body && body->is_object()) {
        const auto errors = body->find("errors");
        if (errors != body->end() && errors->is_object() && errors->contains("file"))
            return AttachmentError::tooLarge;
    }
    if (const auto status = e.status(); status && (*status == 404 || *status >= 500))
        return AttachmentError::serverUnavailable;
    return AttachmentError::network;
}

QCoro::Task<std::optional<TaskAttachment>> AttachmentService::pickAndUpload(
    Pick pick, QString ownerUuid, std::function<void()> onUploading) {
    std::optional<AttachmentFile> file;
    QByteArray bytes;
    try {
        // Everything up to the loaded bytes is inside this try, so an error from the picker, the
        // size check, the callback or the read becomes pickFailed.
        file = co_await pick();
        if (file) {
            const qint64 size = co_await file->size();
            if (size > kMaxUploadBytes) throw AttachmentException(AttachmentError::tooLarge);
            // Called once the size is accepted and before the file is read; a cancelled pick or a
            // file that is too large never triggers it.
            if (onUploading) onUploading();
            bytes = co_await file->read();
        }
    } catch (const AttachmentException&) {
        throw;
    } catch (...) {
        throw AttachmentException(AttachmentError::pickFailed);
    }
    if (!file) co_return std::nullopt;
    // The file may have grown since its size was taken.
    if (bytes.size() > kMaxUploadBytes) throw AttachmentException(AttachmentError::tooLarge);
    co_return co_await upload(std::move(ownerUuid), file->name, std::move(bytes));
}

QCoro::Task<TaskAttachment> AttachmentService::upload(QString ownerUuid, QString fileName,
                                                      QByteArray bytes) {
    // QByteArray shares its data, so the form and the later cache entry need no second copy of the
    // file.
    MultipartForm form = uploadForm(ownerUuid, fileName, bytes);
    Json reply;
    std::optional<AttachmentError> failed;
    try {
        reply = co_await m_api().upload(kUsagePath, std::move(form));
    } catch (const ApiException& e) {
        failed = errorFor(e);
    }
    if (failed) throw AttachmentException(*failed);
    const TaskAttachment attachment = attachmentFrom(reply);
    // The uploaded bytes are already here, so showing the attachment next needs no download,
    // unless the file is too large to cache.
    remember(attachment.uuid, bytes);
    invalidateStorageUsage();
    co_return attachment;
}

QCoro::Task<QByteArray> AttachmentService::bytes(TaskAttachment attachment) {
    // The uuid comes from synced records: only a well-formed one goes into a path.
    if (!LocalStore::isSyncableUuid(attachment.uuid))
        throw AttachmentException(AttachmentError::network);
    // A hit takes no download slot and does not move the entry, so the cache order stays that of
    // insertion.
    if (const auto hit = m_index.constFind(attachment.uuid); hit != m_index.cend())
        co_return QByteArray((*hit)->second);  // a copy: co_return moves

    co_await acquire();
    QByteArray data;
    bool apiFailed = false;
    // Errors are held until release has run: a slot that is not given back would be lost for the
    // rest of the run.
    std::exception_ptr other;
    try {
        data = co_await m_api().downloadBytes(filePath(attachment.uuid));
    } catch (const ApiException&) {
        apiFailed = true;
    } catch (...) {
        other = std::current_exception();
    }
    release();
    if (apiFailed) throw AttachmentException(AttachmentError::network);
    if (other) std::rethrow_exception(other);
    remember(attachment.uuid, data);
    co_return data;
}

QCoro::Task<bool> AttachmentService::saveToDevice(TaskAttachment attachment) {
    // Outside the try, so a failed download keeps its own error; only a failing save panel becomes
    // pickFailed.
    QByteArray data = co_await bytes(attachment);
    const QString name = safeFileName(attachment.name);
    bool saved = false;
    try {
        saved = co_await SavePanel::save(std::move(data), name, attachment.mime);
    } catch (...) {
        throw AttachmentException(AttachmentError::pickFailed);
    }
    co_return saved;
}

QCoro::Task<void> AttachmentService::remove(TaskAttachment attachment) {
    // Dropped from memory first, so the bytes are gone even if the server call fails.
    forget(attachment.uuid);
    // A malformed uuid names no file of ours: nothing to ask the server.
    if (!LocalStore::isSyncableUuid(attachment.uuid)) co_return;
    bool deleted = false;
    try {
        co_await m_api().del(filePath(attachment.uuid));
        deleted = true;
    } catch (const ApiException&) {
        // The file stays on the server; the next delete of its task tries nothing more.
    }
    if (deleted) invalidateStorageUsage();
}

QCoro::Task<StorageInfo> AttachmentService::usage() {
    const bool force = m_forceNext;
    // Cleared before the request is awaited, so a flag set while it runs still counts for the next
    // call.
    m_forceNext = false;
    Json reply;
    bool apiFailed = false;
    try {
        // getCached already falls back to an older copy, so an ApiException arrives here only
        // after a 401 or 403, or when nothing is stored.
        reply = co_await m_api().getCached(
            kUsagePath, force, std::chrono::duration_cast<std::chrono::milliseconds>(kUsageMaxAge));
    } catch (const ApiException&) {
        apiFailed = true;
    }
    if (apiFailed) throw AttachmentException(AttachmentError::network);
    co_return StorageInfo::fromReply(reply);
}

// Each completed acquire must be matched by exactly one release. A queued caller does not raise
// m_active, because it inherits the count of the download that hands over its slot.
QCoro::Task<void> AttachmentService::acquire() {
    if (m_active < kMaxDownloads) {
        ++m_active;
        co_return;
    }
    auto slot = std::make_shared<DownloadSlot>();
    m_waiters.push_back(slot);
    SlotAwaiter granted{slot};
    co_await granted;
}

void AttachmentService::release() {
    if (m_waiters.empty()) {
        --m_active;
        return;
    }
    // The slot passes straight to the longest waiter; m_active stays.
    const std::shared_ptr<DownloadSlot> next = m_waiters.front();
    m_waiters.pop_front();
    next->granted = true;
    if (next->waiting) {
        // Queued, so the waiter does not run inside release: the finishing download stores its
        // bytes and returns first. The lambda's copy of next keeps the slot alive until then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next->waiting.resume(); }, Qt::QueuedConnection);
    }
}

void AttachmentService::remember(const QString& uuid, const QByteArray& bytes) {
    if (bytes.size() > kMaxCachedFileBytes) return;
    // Replaces an entry already held for this uuid, so its size is not counted twice.
    forget(uuid);
    // Drops the oldest entries until the new one fits. With a limit of 100 and entries of 40 and
    // 50, adding 30 drops the 40 and leaves 80.
    while (m_cachedBytes + bytes.size() > kMaxCacheBytes && !m_cache.empty()) {
        m_cachedBytes -= m_cache.front().second.size();
        // Must come before pop_front, which destroys the uuid used here as the key.
        m_index.remove(m_cache.front().first);
        m_cache.pop_front();
    }
    m_cache.emplace_back(uuid, bytes);
    // The index holds iterators into m_cache, so an entry must leave both at the same time.
    m_index.insert(uuid, std::prev(m_cache.end()));
    m_cachedBytes += bytes.size();
}

void AttachmentService::forget(const QString& uuid) {
    const auto it = m_index.find(uuid);
    if (it == m_index.end()) return;
    // Taken off while the entry still exists; the iterator is useless after the erase.
    m_cachedBytes -= (*it)->second.size();
    m_cache.erase(*it);
    m_index.erase(it);
}

// Oldest first, which is also the order in which remember evicts.
QStringList AttachmentService::cacheOrder() const {
    QStringList order;
    for (const auto& [uuid, bytes] : m_cache) order << uuid;
    return order;
}

// Steps at 1024 and 1024 * 1024: 1023 gives "1023 B", 1536 rounds up to "2 KB" and 1'572'864 gives
// "1.5 MB".
QString AttachmentService::humanSize(qint64 n) {
    if (n >= 1'048'576)
        return QString::number(double(n) / 1'048'576.0, 'f', 1) + QStringLiteral(" MB");
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    return QString::number(qint64(std::round(double(n) / 1024.0))) + QStringLiteral(" KB");
}

QString AttachmentService::shownSize(qint64 n) {
    return Formats::fileSize(n);
}

QString AttachmentService::safeFileName(const QString& name) {
    QString base = name;
    // Both separators count, whatever the platform: "..\dir\a.txt" gives "a.txt". A name ending in
    // a separator leaves nothing and becomes "attachment".
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : base)
        if (c.category() != QChar::Other_Control) clean += c;
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("attachment");
    return clean;
}

QImage AttachmentService::decodeImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A small file can claim a huge picture; refuse it before allocating.
    reader.setAllocationLimit(kMaxImageMegabytes);
    // Estimates four bytes per pixel, in 64 bits so the product cannot overflow an int: 4000 x
    // 3000 needs 48'000'000 bytes, about 46 MiB. If the format does not tell its size in advance,
    // only the reader's allocation limit applies. Refused or undecodable input gives a null image.
    const QSize size = reader.size();
    if (size.isValid() &&
        qint64(size.width()) * size.height() * 4 > qint64(kMaxImageMegabytes) * 1024 * 1024)
        return {};
    return reader.read();
}

namespace {
std::unique_ptr<AttachmentService> s_service;
}

AttachmentService& attachmentServiceProvider() {
    return Providers::instance(s_service, [] {
        // Passes a function, not a reference, so that a client replaced through setApiClient is
        // picked up by the next call instead of leaving a dangling one.
        return std::make_unique<AttachmentService>(
            []() -> ApiClient& { return apiClientProvider(); });
    });
}
