#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>

class QQmlEngine;
class QJSEngine;

// The reminder switch (on unless the setting says "false"), and whether the
// one-time question about reminders was asked.
class RemindersEnabled : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

  public:
    static RemindersEnabled *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    // Stores the switch; switching off cancels every planned notification.
    QCoro::Task<void> set(bool on);
    // For views: set() without waiting; a failure becomes a debug line.
    Q_INVOKABLE void setEnabled(bool on);

    static void markPrompted();
    [[nodiscard]] static bool shouldPrompt();

  signals:
    void enabledChanged();

  private:
    friend RemindersEnabled& remindersEnabledProvider();
    explicit RemindersEnabled(QObject *parent = nullptr);

    bool m_enabled = true;
};

RemindersEnabled& remindersEnabledProvider();
