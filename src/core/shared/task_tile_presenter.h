#pragma once

#include "core/models/models.h"
#include "core/screens/screen_reporter.h"
#include "core/timer/running_timer.h"
#include "core/timer/timer_tick.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

// What one task card shows, derived from the task, its project's title, the
// seconds of its time entries and the timer when it is this task's.
struct TaskCard {
    enum class Tone { Faded, Primary, Error };
    enum class TimeIcon { Timer, Running, Paused };
    enum class Button { None, Start, Stop };

    QString title;
    bool done = false;
    TaskStatus status = TaskStatus::todo;
    QColor priorityColor;
    // Empty without a project, or when the project is gone.
    QString projectTitle;
    QString dueText;
    bool overdue = false;
    bool repeats = false;
    // "1/3 ✓", empty without a checklist.
    QString checklistText;
    bool showTime = false;
    QString timeText;
    TimeIcon timeIcon = TimeIcon::Timer;
    Tone timeTone = Tone::Faded;
    bool showProgress = false;
    qreal progress = 0;
    QString attachmentText;
    Button button = Button::None;

    bool operator==(const TaskCard&) const = default;
};

// timer is the running or paused timer only when it belongs to the task.
[[nodiscard]] TaskCard deriveTaskCard(const TaskItem& task,
                                      const std::optional<QString>& projectTitle,
                                      qint64 entrySeconds, const std::optional<ActiveTimer>& timer);

// One built task card: reads its task by uuid and re-derives only when the
// task, its project, its entries' sum or its own timer changes; it watches
// the 1-second beat only while its task's timer runs.
class TaskTilePresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(bool done READ done NOTIFY cardChanged)
    Q_PROPERTY(int status READ status NOTIFY cardChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY cardChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY cardChanged)
    Q_PROPERTY(QColor priorityColor READ priorityColor NOTIFY cardChanged)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY cardChanged)
    Q_PROPERTY(QString projectUuid READ projectUuid NOTIFY cardChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY cardChanged)
    Q_PROPERTY(bool overdue READ overdue NOTIFY cardChanged)
    Q_PROPERTY(bool repeats READ repeats NOTIFY cardChanged)
    Q_PROPERTY(QString checklistText READ checklistText NOTIFY cardChanged)
    Q_PROPERTY(bool showTime READ showTime NOTIFY cardChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY cardChanged)
    Q_PROPERTY(QString timeIcon READ timeIcon NOTIFY cardChanged)
    Q_PROPERTY(bool overEstimate READ overEstimate NOTIFY cardChanged)
    Q_PROPERTY(bool timed READ timed NOTIFY cardChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY cardChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY cardChanged)
    Q_PROPERTY(QString attachmentText READ attachmentText NOTIFY cardChanged)
    Q_PROPERTY(bool canStartTimer READ canStartTimer NOTIFY cardChanged)
    Q_PROPERTY(bool canStopTimer READ canStopTimer NOTIFY cardChanged)

  public:
    explicit TaskTilePresenter(QObject *parent = nullptr);
    ~TaskTilePresenter() override;

    [[nodiscard]] const QString& uuid() const { return m_uuid; }
    void setUuid(const QString& uuid);
    [[nodiscard]] bool exists() const { return m_task.has_value(); }
    [[nodiscard]] const TaskCard& card() const { return m_card; }
    [[nodiscard]] QString title() const { return m_card.title; }
    [[nodiscard]] bool done() const { return m_card.done; }
    [[nodiscard]] int status() const { return int(m_card.status); }
    [[nodiscard]] QString statusLabel() const;
    [[nodiscard]] QColor statusColor() const;
    [[nodiscard]] QColor priorityColor() const { return m_card.priorityColor; }
    [[nodiscard]] QString projectTitle() const { return m_card.projectTitle; }
    [[nodiscard]] QString projectUuid() const;
    [[nodiscard]] QString dueText() const { return m_card.dueText; }
    [[nodiscard]] bool overdue() const { return m_card.overdue; }
    [[nodiscard]] bool repeats() const { return m_card.repeats; }
    [[nodiscard]] QString checklistText() const { return m_card.checklistText; }
    [[nodiscard]] bool showTime() const { return m_card.showTime; }
    [[nodiscard]] QString timeText() const { return m_card.timeText; }
    // An icon name: "play_arrow", "pause" or "timer".
    [[nodiscard]] QString timeIcon() const;
    // The time shows in the error colour when over the estimate, else in the
    // primary one while the task's timer is on, else faded.
    [[nodiscard]] bool overEstimate() const { return m_card.timeTone == TaskCard::Tone::Error; }
    [[nodiscard]] bool timed() const { return m_card.timeTone == TaskCard::Tone::Primary; }
    [[nodiscard]] bool showProgress() const { return m_card.showProgress; }
    [[nodiscard]] qreal progress() const { return m_card.progress; }
    [[nodiscard]] QString attachmentText() const { return m_card.attachmentText; }
    // The card's timer button: start, stop, or neither.
    [[nodiscard]] bool canStartTimer() const { return m_card.button == TaskCard::Button::Start; }
    [[nodiscard]] bool canStopTimer() const { return m_card.button == TaskCard::Button::Stop; }
    // How often the card was derived anew (the benchmark counts it).
    [[nodiscard]] int derivations() const { return m_derivations; }

    // The done box: ticked sets done, unticked sets todo.
    Q_INVOKABLE void setDone(bool done);
    // A tap on the done box: the other of done and todo.
    Q_INVOKABLE void toggleDone() { setDone(!m_card.done); }
    // A status from the menu, also the current one.
    Q_INVOKABLE void chooseStatus(int status);

  signals:
    void uuidChanged();
    void cardChanged();

  private:
    void reread();
    void derive();
    void watchTick(bool on);

    QString m_uuid;
    std::optional<TaskItem> m_task;
    TaskCard m_card;
    bool m_watchingTick = false;
    QMetaObject::Connection m_tick;
    int m_derivations = 0;
};
