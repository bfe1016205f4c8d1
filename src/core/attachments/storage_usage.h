#pragma once

#include "core/attachments/attachment_service.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

// Says that the account's storage usage moved: every StorageUsage reads it
// again, so a figure already on screen follows an upload or a deletion.
class StorageUsageEvents : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  signals:
    void invalidated();
};

StorageUsageEvents& storageUsageEventsProvider();

// Drops the cached usage reply (the next read asks the server) and tells
// every StorageUsage.
void invalidateStorageUsage();

// The account's storage usage for a view: every instance reads it afresh
// when made (and on reload), so a view that appears shows a current figure
// within the cached reply's 600 s.
class StorageUsage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(double ratio READ ratio NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(QString limitText READ limitText NOTIFY changed)
    Q_PROPERTY(QString maxFileText READ maxFileText NOTIFY changed)

  public:
    explicit StorageUsage(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] const std::optional<StorageInfo>& info() const { return m_info; }
    [[nodiscard]] bool unlimited() const { return m_info && !m_info->limit; }
    [[nodiscard]] double ratio() const { return m_info ? m_info->ratio() : 0.0; }
    // Sizes as shown: humanSize with the language's digits.
    [[nodiscard]] QString usedText() const;
    [[nodiscard]] QString limitText() const;
    [[nodiscard]] QString maxFileText() const;

    // Reads the usage again; force skips the cached reply.
    Q_INVOKABLE void reload(bool force = false);

  signals:
    void changed();

  private:
    QCoro::Task<void> load(bool force);

    bool m_loading = false;
    bool m_failed = false;
    std::optional<StorageInfo> m_info;
    int m_request = 0;
};
