#pragma once

#include "core/screens/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// What the task filter card shows: the effective client and project (a
// stale id counts as none), the offered options, the active count. A stale
// id is cleared from the filter one event-loop turn after the bar showed it;
// until then the filter still applies it.
class TaskFilterBarPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int period READ period NOTIFY changed)
    Q_PROPERTY(QVariantList periodLabels READ periodLabels NOTIFY changed)
    Q_PROPERTY(bool custom READ custom NOTIFY changed)
    Q_PROPERTY(QString customStartText READ customStartText NOTIFY changed)
    Q_PROPERTY(QString customEndText READ customEndText NOTIFY changed)
    Q_PROPERTY(QVariant customStart READ customStart NOTIFY changed)
    Q_PROPERTY(QVariant customEnd READ customEnd NOTIFY changed)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY changed)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY changed)
    // null for all
    Q_PROPERTY(QVariant client READ client NOTIFY changed)
    Q_PROPERTY(QVariant project READ project NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)

  public:
    explicit TaskFilterBarPresenter(QObject *parent = nullptr);

    [[nodiscard]] int period() const;
    [[nodiscard]] static QVariantList periodLabels();
    [[nodiscard]] bool custom() const;
    [[nodiscard]] QString customStartText() const;
    [[nodiscard]] QString customEndText() const;
    [[nodiscard]] QVariant customStart() const;
    [[nodiscard]] QVariant customEnd() const;
    [[nodiscard]] QVariantList clientOptions() const;
    [[nodiscard]] QVariantList projectOptions() const;
    [[nodiscard]] QVariant client() const;
    [[nodiscard]] QVariant project() const;
    [[nodiscard]] int activeCount() const;

    Q_INVOKABLE void choosePeriod(int period);
    Q_INVOKABLE void chooseCustomStart(const QVariant& date);
    Q_INVOKABLE void chooseCustomEnd(const QVariant& date);
    Q_INVOKABLE void chooseClient(const QVariant& uuid);
    Q_INVOKABLE void chooseProject(const QVariant& uuid);
    Q_INVOKABLE void clear();

  signals:
    void changed();

  private:
    [[nodiscard]] std::optional<QString> effectiveClient() const;
    [[nodiscard]] std::optional<QString> effectiveProject() const;
    void refresh();

    bool m_cleanupPending = false;
};
