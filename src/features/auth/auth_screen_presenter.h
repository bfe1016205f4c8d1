#pragma once

#include "core/screens/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// What every account screen has: a busy flag while a request runs (its
// buttons are off, a second tap does nothing) and the message of the last
// failure for its error banner (empty: none).
class AuthScreenPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

  public:
    using ScreenReporter::ScreenReporter;

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }

  signals:
    void busyChanged();
    void errorChanged();

  protected:
    void setBusy(bool busy);
    void setError(const QString& error);

  private:
    bool m_busy = false;
    QString m_error;
};
