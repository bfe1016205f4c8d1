#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "core/screens/record_form_controller.h"
#include "core/timer/running_timer.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

[[nodiscard]] QString taskRepeatLabel(TaskRepeat repeat);

// The estimate field takes at most this many digits, so minutes × 60 stays
// far inside 64 bits.
inline constexpr int kEstimateDigits = 6;
// The note's limit, in UTF-16 units.
inline constexpr int kTaskNoteLimit = 2000;

// "1600/2000" from 80 % of the limit on; empty below it or without a limit.
[[nodiscard]] QString quietCounterText(int currentLength, int maxLength);

// The estimate text as minutes: 0 when empty; none when it is not a whole
// number of at most kEstimateDigits digits.
[[nodiscard]] std::optional<qint64> parseEstimate(const QString& text);

class QQmlEngine;
class QJSEngine;

// The form's label functions for views.
class TaskForms : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static TaskForms *create(QQmlEngine *, QJSEngine *) { return new TaskForms; }
    Q_INVOKABLE [[nodiscard]] static QString repeatLabel(int repeat);
    // Every repeat in the enumeration's order, as maps of value (the index)
    // and label: what the form's repeat chips repeat.
    Q_INVOKABLE [[nodiscard]] static QVariantList repeatChoices();
    Q_INVOKABLE [[nodiscard]] static QString quietCounter(int currentLength, int maxLength) {
        return quietCounterText(currentLength, maxLength);
    }
};

// The time tracked on one task: its entries and, when the timer is on that
// task, the timer's seconds.
struct TaskTimeSummary {
    QList<TimeEntry> entries;  // newest start first
    qint64 totalSeconds = 0;
    // 0 no timer on the task, 1 paused, 2 running
    int timerState = 0;
};
[[nodiscard]] TaskTimeSummary taskTimeSummary(const QString& taskUuid);

// The time entries of the form, newest first.
class TaskEntryListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the task form")

  public:
    enum Role { UuidRole = Qt::UserRole + 1, NoteRole, DateTextRole, ShortDateRole, DurationRole };
    explicit TaskEntryListModel(QObject *parent = nullptr)
        : RowListModel({{UuidRole, "uuid"},
                        {NoteRole, "note"},
                        {DateTextRole, "dateText"},
                        {ShortDateRole, "shortDateText"},
                        {DurationRole, "durationText"}},
                       parent) {}
    void setEntries(const QList<TimeEntry>& entries);
};

// The task sheet's working state, from its opening to its close, the save,
// and the clean-up of the files uploaded or dropped meanwhile.
class TaskFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY openedChanged)
    Q_PROPERTY(QString taskUuid READ taskUuid NOTIFY openedChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(
        QString estimateText READ estimateText WRITE setEstimateText NOTIFY estimateTextChanged)
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY priorityChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(int repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool repeats READ repeats NOTIFY repeatChanged)
    Q_PROPERTY(QVariant dueAt READ dueAtValue WRITE setDueAtValue NOTIFY dueAtChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY dueAtChanged)
    Q_PROPERTY(QVariantList checklist READ checklistValue NOTIFY checklistChanged)
    Q_PROPERTY(QString checklistSummary READ checklistSummary NOTIFY checklistChanged)
    // What is typed in the checklist input and not yet added: it outlives
    // the extras tab's fields, and the save leaves it out.
    Q_PROPERTY(QString checklistDraft READ checklistDraft WRITE setChecklistDraft NOTIFY
                   checklistDraftChanged)
    Q_PROPERTY(QVariantList attachments READ attachmentsValue NOTIFY attachmentsChanged)
    // The project picker's list: "no project" (null), then projectOptions.
    Q_PROPERTY(QVariantList projectPickerOptions READ projectPickerOptions NOTIFY openedChanged)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY projectUuidChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool tabSwitched READ tabSwitched NOTIFY selectedTabChanged)
    Q_PROPERTY(bool overview READ overview WRITE setOverview NOTIFY overviewChanged)
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY overviewChanged)
    Q_PROPERTY(bool overdue READ overdue NOTIFY overdueChanged)
    // The tracked-time card and the overview's time.
    Q_PROPERTY(bool hasTimeCard READ hasTimeCard NOTIFY timeChanged)
    Q_PROPERTY(bool canAddTime READ canAddTime NOTIFY timeChanged)
    Q_PROPERTY(QString savedProjectUuid READ savedProjectUuid NOTIFY openedChanged)
    // The card's icon and whether the timer is on this task, running or paused.
    Q_PROPERTY(QString timerIcon READ timerIcon NOTIFY timeChanged)
    Q_PROPERTY(bool timerOnTask READ timerOnTask NOTIFY timeChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY timeChanged)
    Q_PROPERTY(bool hasTrackedTime READ hasTrackedTime NOTIFY timeChanged)
    Q_PROPERTY(QString sessionsText READ sessionsText NOTIFY timeChanged)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY timeChanged)
    Q_PROPERTY(TaskEntryListModel *entries READ entries CONSTANT)
    Q_PROPERTY(TaskEntryListModel *recentEntries READ recentEntries CONSTANT)
    Q_PROPERTY(QString estimateDuration READ estimateDuration NOTIFY estimateTextChanged)

  public:
    // What the sheet's body shows: the selected tab, or the overview over it.
    enum class Page { TaskPage, TimePage, ExtrasPage, OverviewPage };
    Q_ENUM(Page)

    explicit TaskFormController(QObject *parent = nullptr);
    ~TaskFormController() override;

    // existingUuid empty: a new task. presetDueAt: a Date or null.
    Q_INVOKABLE void open(const QString& existingUuid, const QString& presetProjectUuid,
                          const QVariant& presetDueAt);

    [[nodiscard]] bool isNew() const { return !m_existing.has_value(); }
    [[nodiscard]] QString taskUuid() const { return m_taskUuid; }
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& value);
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString& value);
    [[nodiscard]] QString estimateText() const { return m_estimate; }
    void setEstimateText(const QString& value);
    [[nodiscard]] QString projectUuid() const { return m_project.value_or(QString()); }
    void setProjectUuid(const QString& value);
    [[nodiscard]] int priority() const { return int(m_priority); }
    void setPriority(int value);
    [[nodiscard]] int status() const { return int(m_status); }
    void setStatus(int value);
    [[nodiscard]] int repeat() const { return int(m_repeat); }
    void setRepeat(int value);
    [[nodiscard]] bool repeats() const { return m_repeat != TaskRepeat::none; }
    [[nodiscard]] const std::optional<QDateTime>& dueAt() const { return m_due; }
    [[nodiscard]] QVariant dueAtValue() const;
    void setDueAtValue(const QVariant& value);
    [[nodiscard]] QString dueText() const;
    [[nodiscard]] const QList<ChecklistItem>& checklist() const { return m_checklist; }
    [[nodiscard]] QVariantList checklistValue() const;
    [[nodiscard]] QString checklistSummary() const;
    [[nodiscard]] const QString& checklistDraft() const { return m_checklistDraft; }
    void setChecklistDraft(const QString& value);
    [[nodiscard]] const QList<TaskAttachment>& attachments() const { return m_attachments; }
    [[nodiscard]] QVariantList attachmentsValue() const;
    // The projects a task may take, by title: the open ones and its own.
    [[nodiscard]] QVariantList projectOptions() const;
    [[nodiscard]] QVariantList projectPickerOptions() const;
    [[nodiscard]] QString projectTitle() const;
    [[nodiscard]] int selectedTab() const { return m_tab; }
    void setSelectedTab(int tab);
    [[nodiscard]] bool tabSwitched() const { return m_tabSwitched; }
    [[nodiscard]] bool overview() const { return m_overview; }
    void setOverview(bool on);
    [[nodiscard]] Page page() const;
    [[nodiscard]] QString sheetTitle() const;
    [[nodiscard]] bool overdue() const;

    [[nodiscard]] bool hasTimeCard() const;
    [[nodiscard]] bool canAddTime() const { return !isNew() && !savedProjectUuid().isEmpty(); }
    [[nodiscard]] QString savedProjectUuid() const;
    [[nodiscard]] int timerState() const { return m_time.timerState; }
    [[nodiscard]] QString timerIcon() const;
    [[nodiscard]] bool timerOnTask() const { return m_time.timerState != 0; }
    [[nodiscard]] bool hasTrackedTime() const { return m_time.totalSeconds > 0; }
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] QString sessionsText() const;
    [[nodiscard]] int entryCount() const { return int(m_time.entries.size()); }
    [[nodiscard]] TaskEntryListModel *entries() { return &m_entries; }
    [[nodiscard]] TaskEntryListModel *recentEntries() { return &m_recent; }
    [[nodiscard]] QString estimateDuration() const;

    // Trimmed and appended as an open item; false for a blank text.
    Q_INVOKABLE bool addChecklistItem(const QString& text);
    // The add button and the input's submit: a text that is not blank is
    // appended and the input emptied; a blank one does nothing.
    Q_INVOKABLE void addChecklistDraft();
    Q_INVOKABLE void setChecklistDone(int index, bool done);
    Q_INVOKABLE void removeChecklistItem(int index);
    // "☑ a\n☐ b": what the checklist's copy button copies.
    Q_INVOKABLE [[nodiscard]] QString checklistCopyText() const;
    // The attachments section's new list (maps of uuid, name, mime, size).
    Q_INVOKABLE void setAttachmentsValue(const QVariantList& list);
    void setAttachments(const QList<TaskAttachment>& list);

    // Checks and writes the task (and a repeating task's next occurrence);
    // true when it was saved and the sheet closes. Ignored while busy. A task
    // deleted meanwhile stays deleted: "common.deleted_meanwhile", and the
    // sheet closes through closeRequested.
    Q_INVOKABLE bool save();
    // The sheet has closed: delete the server files no record keeps, once
    // the uploads still under way have ended. Runs on after the sheet goes.
    Q_INVOKABLE void sheetClosed();
    // The same, awaited (tests).
    QCoro::Task<void> cleanUp();

  signals:
    void openedChanged();
    void titleChanged();
    void noteChanged();
    void estimateTextChanged();
    void projectUuidChanged();
    void priorityChanged();
    void statusChanged();
    void repeatChanged();
    void dueAtChanged();
    void checklistChanged();
    void checklistDraftChanged();
    void attachmentsChanged();
    void selectedTabChanged();
    void overviewChanged();
    void pageChanged();
    void overdueChanged();
    void timeChanged();

  private:
    [[nodiscard]] const char *refusal() const override;
    // A refusal shows the tab of its field.
    void checked(const char *refusal) override;
    void refreshTime();
    void followTimer();
    void watchTick();

    std::optional<TaskItem> m_existing;
    QString m_taskUuid;
    QString m_title;
    QString m_note;
    QString m_estimate;
    std::optional<QString> m_project;
    TaskPriority m_priority = TaskPriority::medium;
    TaskStatus m_status = TaskStatus::todo;
    TaskRepeat m_repeat = TaskRepeat::none;
    std::optional<QDateTime> m_due;
    QList<ChecklistItem> m_checklist;
    QString m_checklistDraft;
    QList<TaskAttachment> m_attachments;
    QList<TaskAttachment> m_atOpening;
    QList<TaskAttachment> m_seen;
    QList<Project> m_choices;
    int m_tab = 0;
    bool m_tabSwitched = false;
    bool m_overview = false;
    bool m_saved = false;
    bool m_cleaned = false;
    TaskTimeSummary m_time;
    // The timer as last seen when it was this task's; none otherwise.
    std::optional<ActiveTimer> m_ownTimer;
    TaskEntryListModel m_entries;
    TaskEntryListModel m_recent;
    QMetaObject::Connection m_tick;
    bool m_tickHeld = false;
};
