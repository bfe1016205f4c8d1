#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <functional>

class QQmlEngine;
class QJSEngine;

// Haptic feedback that never fails. Desktop Qt has no haptic call, so on the
// platforms we ship the feedback itself is nothing; the three kinds stay so
// callers say what they mean, and tests can watch them through the sink.
// QML: Haptics.tick() etc.
class Haptics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    enum class Kind { SelectionClick, LightImpact, MediumImpact };
    Q_ENUM(Kind)

    static Haptics *create(QQmlEngine *, QJSEngine *);

    // A selection click: keys, tabs, copy buttons, a pause.
    Q_INVOKABLE static void tick();
    // A light impact: a timer starting or resuming.
    Q_INVOKABLE static void start();
    // A medium impact: an unlock, a stopped timer, a finished task.
    Q_INVOKABLE static void success();

    // Receives every feedback in place of the platform; an empty function
    // restores it. A sink that throws is swallowed like a platform failure.
    static void setSinkForTesting(std::function<void(Kind)> sink);

  private:
    explicit Haptics(QObject *parent = nullptr) : QObject(parent) {}
    static void run(Kind kind);

    static inline std::function<void(Kind)> s_sink;
};
