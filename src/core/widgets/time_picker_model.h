#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

// The time picker's two wheels, hours 0 to 23 and minutes 0 to 59, moved by
// keys and the mouse wheel as they are by a drag. Both follow the wheel's
// look: Up and a wheel turned up bring the value above (one less), Down and
// a turn down the one below; past either end a wheel goes round.
class TimePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY changed)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY changed)

  public:
    enum Field { Hour, Minute };
    Q_ENUM(Field)

    explicit TimePickerModel(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] int hour() const { return m_hour; }
    void setHour(int hour);
    [[nodiscard]] int minute() const { return m_minute; }
    void setMinute(int minute);

    // Up and Down one step, Page Up and Page Down a quarter of the wheel (6
    // hours, 15 minutes), Home and End the first and last value. False for
    // any other key.
    Q_INVOKABLE bool moveByKey(Field field, int key);
    // A wheel turn in eighths of a degree (a mouse's notch is 120): each
    // whole notch is a step, a touchpad's small turns add up to one.
    Q_INVOKABLE void turnWheel(Field field, int angleDelta);

  signals:
    void changed();

  private:
    void step(Field field, int by);
    [[nodiscard]] static int span(Field field) { return field == Hour ? 24 : 60; }

    int m_hour = 0;
    int m_minute = 0;
    int m_wheelRest[2] = {0, 0};
};
