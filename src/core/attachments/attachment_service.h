#pragma once

#include "core/models/models.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>

class ApiClient;
class ApiException;
struct DownloadSlot;

enum class AttachmentError {
    tooLarge,
    storageFull,
    blockedType,
    pickFailed,
    serverUnavailable,
    network
};

// "AttachmentError.tooLarge"
[[nodiscard]] QString attachmentErrorText(AttachmentError error);

// A failure of the attachment service; screens map error() to a message.
class AttachmentException : public std::runtime_error {
  public:
    explicit AttachmentException(AttachmentError error);
    [[nodiscard]] AttachmentError error() const { return m_error; }

  private:
    AttachmentError m_error;
};

// The account's storage on the server.
struct StorageInfo {
    qint64 used = 0;
    std::optional<qint64> limit;  // none: unlimited
    qint64 maxFileBytes = 10'485'760;

    // The usage reply of GET "attachments"; numbers are truncated, and a
    // value of the wrong type throws.
    static StorageInfo fromReply(const Json& reply);
    // used / limit within 0..1; 0 without a positive limit.
    [[nodiscard]] double ratio() const;
    bool operator==(const StorageInfo&) const = default;
};

// A file the user picked: its name, and how to learn its size and bytes.
struct AttachmentFile {
    QString name;
    std::function<QCoro::Task<qint64>()> size;
    std::function<QCoro::Task<QByteArray>()> read;

    // A file on disk: its size from the file system (nothing is read for
    // it), its bytes read once and kept for later calls.
    static AttachmentFile fromPath(const QString& path);
};

// The one client of the server's file endpoints: uploads for an owner record,
// downloads through a small memory cache with at most two at once, saving,
// deleting, and the account's storage usage.
class AttachmentService {
  public:
    static constexpr qint64 kMaxUploadBytes = 10'485'760;
    static constexpr qint64 kMaxCachedFileBytes = 2'097'152;
    static constexpr qint64 kMaxCacheBytes = 16'777'216;
    static constexpr int kMaxDownloads = 2;
    static constexpr std::chrono::seconds kUsageMaxAge{600};
    // Decoded pictures beyond this are refused rather than allocated.
    static constexpr int kMaxImageMegabytes = 256;

    using Pick = std::function<QCoro::Task<std::optional<AttachmentFile>>()>;

    // api gives the run's current client at each call.
    explicit AttachmentService(std::function<ApiClient&()> api);
    ~AttachmentService();

    // None when the user cancelled the picker.
    QCoro::Task<std::optional<TaskAttachment>> pickAndUpload(Pick pick, QString ownerUuid,
                                                             std::function<void()> onUploading);
    QCoro::Task<QByteArray> bytes(TaskAttachment attachment);
    // True when saved, false when the user cancelled the panel.
    QCoro::Task<bool> saveToDevice(TaskAttachment attachment);
    // Never fails on a server error.
    QCoro::Task<void> remove(TaskAttachment attachment);
    QCoro::Task<StorageInfo> usage();
    void forceNextUsage() { m_forceNext = true; }

    [[nodiscard]] static QString humanSize(qint64 bytes);
    // humanSize as the interface writes it: the language's units
    // ("common.size_b", "_kb", "_mb": "o", "Ko", "Mo" in French), its decimal
    // sign and its digits.
    [[nodiscard]] static QString shownSize(qint64 bytes);
    // A name fit to suggest in the save panel: the last path part, no
    // control characters, never "." or "..".
    [[nodiscard]] static QString safeFileName(const QString& name);
    // Decodes a downloaded picture within a bounded allocation; a null image
    // when it is not a picture or too large to decode.
    [[nodiscard]] static QImage decodeImage(const QByteArray& bytes);
    [[nodiscard]] static AttachmentError errorFor(const ApiException& e);

    // For tests of the cache and the download slots.
    [[nodiscard]] qint64 cachedBytes() const { return m_cachedBytes; }
    [[nodiscard]] bool isCached(const QString& uuid) const { return m_index.contains(uuid); }
    [[nodiscard]] QStringList cacheOrder() const;
    [[nodiscard]] int activeDownloads() const { return m_active; }
    void remember(const QString& uuid, const QByteArray& bytes);

  private:
    QCoro::Task<TaskAttachment> upload(QString ownerUuid, QString fileName, QByteArray bytes);
    QCoro::Task<void> acquire();
    void release();
    void forget(const QString& uuid);

    std::function<ApiClient&()> m_api;
    std::list<std::pair<QString, QByteArray>> m_cache;  // oldest first
    QHash<QString, std::list<std::pair<QString, QByteArray>>::iterator> m_index;
    qint64 m_cachedBytes = 0;
    int m_active = 0;
    std::deque<std::shared_ptr<DownloadSlot>> m_waiters;
    bool m_forceNext = false;
};

// The run's service, over the run's API client.
AttachmentService& attachmentServiceProvider();
