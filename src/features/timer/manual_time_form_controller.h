#pragma once

#include "core/models/models.h"
#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// The sheet that adds a time entry by hand, or edits or deletes one: a
// number of minutes on a day, optionally for one of the project's tasks.
class ManualTimeFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY openedChanged)
    Q_PROPERTY(QString minutesText READ minutesText WRITE setMinutesText NOTIFY minutesTextChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool billable READ billable WRITE setBillable NOTIFY billableChanged)
    Q_PROPERTY(QString taskUuid READ taskUuid NOTIFY taskUuidChanged)
    // The task picker's list: "no task" (null), then the project's tasks.
    Q_PROPERTY(QVariantList taskOptions READ taskOptions NOTIFY openedChanged)
    Q_PROPERTY(bool hasTasks READ hasTasks NOTIFY openedChanged)
    Q_PROPERTY(QVariant date READ dateValue NOTIFY dateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)

  public:
    static constexpr qint64 kMaxMinutes = 1440;

    explicit ManualTimeFormController(QObject *parent = nullptr);

    Q_INVOKABLE void open(const QString& projectUuid, const QString& existingUuid,
                          const QString& presetTaskUuid);

    [[nodiscard]] bool isNew() const { return !m_existing.has_value(); }
    [[nodiscard]] QString minutesText() const { return m_minutes; }
    void setMinutesText(const QString& value);
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString& value);
    [[nodiscard]] bool billable() const { return m_billable; }
    void setBillable(bool value);
    [[nodiscard]] QString taskUuid() const { return m_task.value_or(QString()); }
    [[nodiscard]] QVariantList taskOptions() const;
    [[nodiscard]] bool hasTasks() const { return !m_tasks.isEmpty(); }
    [[nodiscard]] QDate date() const { return m_date; }
    [[nodiscard]] QVariant dateValue() const { return QDateTime(m_date.startOfDay()); }
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] const QList<TaskItem>& tasks() const { return m_tasks; }
    // The uuid the saved entry takes: the edited one's, or one made at opening.
    [[nodiscard]] QString entryUuid() const { return m_existing ? m_existing->uuid : newUuid(); }

    // The chosen task's completion day when it has one, else today.
    [[nodiscard]] QDate dayFor(const std::optional<QString>& taskUuid) const;
    // The entry's start for a duration of minutes on the chosen day.
    [[nodiscard]] QDateTime startedAtFor(qint64 minutes) const;
    // The minutes text as a number: 0 when empty or not a number.
    [[nodiscard]] static qint64 parseMinutes(const QString& text);
    // Rounded to the nearest minute, halves away from zero.
    [[nodiscard]] static qint64 minutesOf(qint64 seconds);

    // Empty: no task. A new entry's day follows the task.
    Q_INVOKABLE void chooseTask(const QString& uuid);
    // A picked day (local midnight); a day after today is refused and reported.
    Q_INVOKABLE bool chooseDate(const QVariant& day);
    // Writes the entry: done("timer.entry_saved"), then saved() and the
    // sheet closes; busy stays set. A refused text is reported through failed.
    Q_INVOKABLE bool save();
    // After the user confirmed: removeConfirmed with the edited entry's uuid,
    // for the view to delete it with undo and close. Nothing for a new entry
    // or while saving.
    Q_INVOKABLE void remove();

  signals:
    void removeConfirmed(const QString& entryUuid);
    void openedChanged();
    void minutesTextChanged();
    void noteChanged();
    void billableChanged();
    void taskUuidChanged();
    void dateChanged();

  private:
    [[nodiscard]] const char *refusal() const override;

    QString m_projectUuid;
    std::optional<TimeEntry> m_existing;
    QString m_minutes = QStringLiteral("60");
    QString m_note;
    bool m_billable = true;
    std::optional<QString> m_task;
    QList<TaskItem> m_tasks;
    QDate m_date;
};
