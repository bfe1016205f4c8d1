#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// What the finance filter bar shows and does: its chips, the custom dates,
// the client and project pickers. It follows the shared filter, the client and
// project lists and the language. A chosen client or project that is no
// longer offered is reset one event-loop turn later, if the bar still exists.
class FinanceFilterBarPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(QVariantList periodChips READ periodChips NOTIFY changed)
    Q_PROPERTY(bool custom READ custom NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(QDateTime startDate READ startDate NOTIFY changed)
    Q_PROPERTY(QDateTime endDate READ endDate NOTIFY changed)
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY changed)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY changed)
    Q_PROPERTY(QVariant clientValue READ clientValue NOTIFY changed)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY changed)
    Q_PROPERTY(QVariant projectValue READ projectValue NOTIFY changed)

  public:
    explicit FinanceFilterBarPresenter(QObject *parent = nullptr);

    [[nodiscard]] int activeCount() const;
    // {period, label, selected} in period order.
    [[nodiscard]] QVariantList periodChips() const;
    [[nodiscard]] bool custom() const;
    [[nodiscard]] QString startText() const;
    [[nodiscard]] QString endText() const;
    // Where the date pickers open: the date, or invalid for today.
    [[nodiscard]] QDateTime startDate() const;
    [[nodiscard]] QDateTime endDate() const;
    // {status, label, color, tint, selected} in status order.
    [[nodiscard]] QVariantList statusChips() const;
    // {value, label}: all clients (null) first, then every client.
    [[nodiscard]] QVariantList clientOptions() const { return m_clientOptions; }
    [[nodiscard]] QVariant clientValue() const { return m_clientValue; }
    // All projects (null) first, then those of the picked client (all without one).
    [[nodiscard]] QVariantList projectOptions() const { return m_projectOptions; }
    [[nodiscard]] QVariant projectValue() const { return m_projectValue; }

    Q_INVOKABLE void setPeriod(int period);
    Q_INVOKABLE void setCustomStart(const QDateTime& date);
    Q_INVOKABLE void setCustomEnd(const QDateTime& date);
    Q_INVOKABLE void toggleStatus(int status);
    // null for all.
    Q_INVOKABLE void pickClient(const QVariant& uuid);
    Q_INVOKABLE void pickProject(const QVariant& uuid);
    Q_INVOKABLE void clear();

  signals:
    void changed();

  private:
    void rebuild();
    void resetStale();

    QVariantList m_clientOptions;
    QVariant m_clientValue;
    QVariantList m_projectOptions;
    QVariant m_projectValue;
    // Everything the properties give, to signal real changes only.
    QVariantList m_shown;
    bool m_resetQueued = false;
};
