/*
 * Reads the account's storage usage for a view and formats it as text. Construction, an explicit
 * reload and the shared invalidated signal all lead to load(), which awaits the attachment service
 * and then emits changed. A failed read is logged and shown through the failed flag, not thrown.
 */
#include "core/attachments/storage_usage.h"

#include "core/api/api_cache.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

#include <QPointer>

StorageUsageEvents& storageUsageEventsProvider() {
    static std::unique_ptr<StorageUsageEvents> slot;
    return Providers::instance(slot, [] { return std::make_unique<StorageUsageEvents>(); });
}

void invalidateStorageUsage() {
    // The cache is dropped before the signal, because the reloads it sets off are unforced and
    // could get the old reply again.
    ApiCache::invalidate(QStringLiteral("attachments"));
    emit storageUsageEventsProvider().invalidated();
}

StorageUsage::StorageUsage(QObject *parent) : QObject(parent) {
    connect(&storageUsageEventsProvider(), &StorageUsageEvents::invalidated, this,
            [this] { reload(); });
    reload();
}

QString StorageUsage::usedText() const {
    return m_info ? AttachmentService::shownSize(m_info->used) : QString();
}

// Empty both before the first answer and for an unlimited account; unlimited() tells them apart.
QString StorageUsage::limitText() const {
    return m_info && m_info->limit ? AttachmentService::shownSize(*m_info->limit) : QString();
}

QString StorageUsage::maxFileText() const {
    return m_info ? AttachmentService::shownSize(m_info->maxFileBytes) : QString();
}

void StorageUsage::reload(bool force) {
    ScreenCall::start(this, load(force), "storage usage");
}

QCoro::Task<void> StorageUsage::load(bool force) {
    QPointer<StorageUsage> self(this);
    // With reads 1 and 2 under way, m_request is 2, so answer 1 is discarded and loading stays
    // true until 2 ends.
    const int request = ++m_request;
    m_loading = true;
    emit changed();
    std::optional<StorageInfo> info;
    try {
        AttachmentService& service = attachmentServiceProvider();
        if (force) service.forceNextUsage();
        info = co_await service.usage();
    } catch (const std::exception& e) {
        qCDebug(lcAttachments).noquote() << "storage usage:" << e.what();
    } catch (...) {
        qCDebug(lcAttachments) << "storage usage: unknown failure";
    }
    // Gone, or overtaken by a newer read: this answer is stale.
    if (!self || request != m_request) co_return;
    m_loading = false;
    m_failed = !info;
    // A failed read keeps the earlier figures.
    if (info) m_info = info;
    emit changed();
}

#include "moc_storage_usage.cpp"
