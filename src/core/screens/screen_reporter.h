#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// What a screen or sheet tells its view after a verb: the toast's
// translation key of a refusal or failure, or of a finished action. The view
// shows the toast; the screen never does. ScreenCall reports through it.
class ScreenReporter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    using QObject::QObject;

  signals:
    // A refusal or failure; key is the toast's translation key.
    void failed(const QString& key);
    // A finished action worth a word; key is the toast's translation key.
    void done(const QString& key);
};
