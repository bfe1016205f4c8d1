#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>

// Opens the app-lock sheet: first learns whether this device offers
// biometrics (the answer holds for that opening), then asks the view to show
// the sheet unless the caller went away meanwhile.
class AppLockSettingsOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT

  public:
    using QObject::QObject;

    Q_INVOKABLE void open();
    QCoro::Task<void> openTask();

  signals:
    void ready(bool biometricsAvailable);
};
