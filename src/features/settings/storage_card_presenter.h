#pragma once

#include "core/attachments/storage_usage.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The storage card's decisions: which state it shows, its texts, the bar's
// colour, and when the usage is read again.
class StorageCardPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(double ratio READ ratio NOTIFY changed)
    Q_PROPERTY(bool nearlyFull READ nearlyFull NOTIFY changed)
    Q_PROPERTY(QString usageText READ usageText NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)

  public:
    enum class Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    // The tab the settings screen sits on in the home shell.
    static constexpr int kSettingsTab = 4;

    explicit StorageCardPresenter(QObject *parent = nullptr);

    [[nodiscard]] Status status() const;
    [[nodiscard]] bool unlimited() const { return m_usage.unlimited(); }
    [[nodiscard]] double ratio() const { return m_usage.ratio(); }
    // At least 90 % of a positive limit: the bar turns to the error colour.
    [[nodiscard]] bool nearlyFull() const;
    [[nodiscard]] static bool nearlyFull(const StorageInfo& info);
    [[nodiscard]] QString usageText() const;
    [[nodiscard]] QString hintText() const;

    // The refresh button: always asks the server.
    Q_INVOKABLE void refresh();

    [[nodiscard]] StorageUsage& usage() { return m_usage; }

  signals:
    void changed();

  private:
    void onTabChanged();

    StorageUsage m_usage;
    int m_lastTab = -1;
};
