#pragma once

#include "core/models/row_list_model.h"
#include "core/screens/screen_reporter.h"
#include "features/dashboard/dashboard_calculator.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

// The dashboard's coming deadlines: the first five of the list.
class DashboardDeadlineModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")

  public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, DateTextRole, OverdueRole, IconRole };
    explicit DashboardDeadlineModel(QObject *parent = nullptr);
    void setDeadlines(const std::vector<DashboardDeadline>& deadlines, const QDateTime& today);
};

// The retainer projects not yet invoiced this month.
class DashboardRetainerModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")

  public:
    enum Role { UuidRole = Qt::UserRole + 1, TitleRole, SubRole };
    explicit DashboardRetainerModel(QObject *parent = nullptr);
    void setRetainers(const std::vector<DashboardRetainer>& retainers);
};

// Home tab 0: the figures of the day as finished texts, the sync state and
// the taps that lead elsewhere. Recomputes once per event-loop turn after
// any change it watches, and at the hours where the greeting or the day
// turns, since time passing alone changes nothing else.
class DashboardPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY dataChanged)
    Q_PROPERTY(QString dueTodayText READ dueTodayText NOTIFY dataChanged)
    Q_PROPERTY(QString overdueText READ overdueText NOTIFY dataChanged)
    Q_PROPERTY(QString activeText READ activeText NOTIFY dataChanged)
    Q_PROPERTY(QString unpaidText READ unpaidText NOTIFY dataChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY dataChanged)
    Q_PROPERTY(QString weekText READ weekText NOTIFY dataChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY dataChanged)
    Q_PROPERTY(bool hasRetainers READ hasRetainers NOTIFY dataChanged)
    Q_PROPERTY(bool hasDeadlines READ hasDeadlines NOTIFY dataChanged)
    Q_PROPERTY(DashboardDeadlineModel *deadlines READ deadlines CONSTANT)
    Q_PROPERTY(DashboardRetainerModel *retainers READ retainers CONSTANT)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    Q_PROPERTY(QString syncLine READ syncLine NOTIFY syncChanged)
    Q_PROPERTY(bool syncPending READ syncPending NOTIFY syncChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY syncChanged)
    Q_PROPERTY(bool badgeVisible READ syncPending NOTIFY syncChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

  public:
    static constexpr qreal kWideFrom = 700;

    explicit DashboardPresenter(QObject *parent = nullptr);

    [[nodiscard]] const DashboardData& data() const { return m_data; }
    [[nodiscard]] QString greeting() const { return m_data.greeting; }
    [[nodiscard]] QString dueTodayText() const;
    [[nodiscard]] QString overdueText() const;
    [[nodiscard]] QString activeText() const;
    [[nodiscard]] QString unpaidText() const;
    [[nodiscard]] QString incomeText() const;
    [[nodiscard]] QString weekText() const;
    [[nodiscard]] QString todayText() const;
    [[nodiscard]] bool hasRetainers() const { return !m_data.retainers.empty(); }
    [[nodiscard]] bool hasDeadlines() const { return !m_data.deadlines.empty(); }
    [[nodiscard]] DashboardDeadlineModel *deadlines() { return &m_deadlines; }
    [[nodiscard]] DashboardRetainerModel *retainers() { return &m_retainers; }
    [[nodiscard]] bool syncing() const;
    [[nodiscard]] QString syncLine() const;
    [[nodiscard]] bool syncPending() const;
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] const QTimer& turnTimer() const { return m_turn; }

    Q_INVOKABLE [[nodiscard]] static bool isWide(qreal width) { return width >= kWideFrom; }

    // The sync button and pull to refresh; reports done or failed.
    Q_INVOKABLE void sync();
    // The sync action; gives whether it reported success.
    QCoro::Task<bool> syncTask();
    // Pull to refresh: the sync, but a pull while one runs is ignored.
    Q_INVOKABLE void pull();

    // What a deadline row opens, looked up now: {kind: "invoice"|"project",
    // uuid}, or an empty map when its record is gone.
    Q_INVOKABLE [[nodiscard]] QVariantMap deadlineTarget(int row) const;
    // Its two parts for the view: "invoice", "project" or empty, and the uuid.
    Q_INVOKABLE [[nodiscard]] QString deadlineKind(int row) const;
    Q_INVOKABLE [[nodiscard]] QString deadlineUuid(int row) const;

    Q_INVOKABLE static void openTasks();
    Q_INVOKABLE static void openProjects();
    Q_INVOKABLE static void openUnpaid();
    Q_INVOKABLE static void openIncome();

    // Recomputes at once (the coalesced path ends here).
    void recompute();

  signals:
    void dataChanged();
    void syncChanged();
    void refreshingChanged();

  private:
    void schedule();
    void armTurn();
    void setRefreshing(bool refreshing);

    DashboardData m_data;
    DashboardDeadlineModel m_deadlines;
    DashboardRetainerModel m_retainers;
    bool m_scheduled = false;
    bool m_refreshing = false;
    QTimer m_turn;
};
