#pragma once

#include "core/notifications/reminder_time.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

// The time of day of due-date reminders, kept in the setting "reminders_time".
class ReminderTimeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int hour READ hour NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY timeChanged)

  public:
    static ReminderTimeController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] ReminderTime time() const { return m_time; }
    [[nodiscard]] int hour() const { return m_time.hour; }
    [[nodiscard]] int minute() const { return m_time.minute; }

    // Publishes and stores the time; a failed write throws after publishing.
    void set(ReminderTime time);
    // For views: set() with a failed write turned into a debug line.
    Q_INVOKABLE void setTime(int hour, int minute);

  signals:
    void timeChanged();

  private:
    friend ReminderTimeController& reminderTimeProvider();
    explicit ReminderTimeController(QObject *parent = nullptr);

    ReminderTime m_time;
};

ReminderTimeController& reminderTimeProvider();
