/*
 * Turns keys and wheel movement into relative steps, which go through setHour or setMinute, where
 * the value is wrapped into range and changed is emitted if it differs. The two fields are
 * independent: minutes going past 59 do not carry into the hour. The part of a wheel turn too
 * small for a step is kept per field between calls.
 */
#include "core/widgets/time_picker_model.h"

#include <Qt>

namespace {
constexpr int kNotch = 120;
}  // namespace

void TimePickerModel::setHour(int hour) {
    // The remainder of a negative number is negative in C++, so 24 is added before the second one:
    // -1 becomes 23, and 24 becomes 0.
    hour = ((hour % 24) + 24) % 24;
    if (hour == m_hour) return;
    m_hour = hour;
    emit changed();
}

void TimePickerModel::setMinute(int minute) {
    minute = ((minute % 60) + 60) % 60;
    if (minute == m_minute) return;
    m_minute = minute;
    emit changed();
}

void TimePickerModel::step(Field field, int by) {
    if (field == Hour)
        setHour(m_hour + by);
    else
        setMinute(m_minute + by);
}

bool TimePickerModel::moveByKey(Field field, int key) {
    const int value = field == Hour ? m_hour : m_minute;
    switch (key) {
        case Qt::Key_Up:
            step(field, -1);
            return true;
        case Qt::Key_Down:
            step(field, 1);
            return true;
        case Qt::Key_PageUp:
            step(field, -span(field) / 4);
            return true;
        case Qt::Key_PageDown:
            step(field, span(field) / 4);
            return true;
        case Qt::Key_Home:
            step(field, -value);
            return true;
        case Qt::Key_End:
            // The distance to the last value, so nothing wraps: from hour 20 this steps 24 - 1 -
            // 20 = 3, to 23.
            step(field, span(field) - 1 - value);
            return true;
        default:
            return false;
    }
}

void TimePickerModel::turnWheel(Field field, int angleDelta) {
    int& rest = m_wheelRest[field == Hour ? 0 : 1];
    // A turn the other way starts afresh rather than first undoing what was
    // left of the last one.
    if ((rest > 0 && angleDelta < 0) || (rest < 0 && angleDelta > 0)) rest = 0;
    rest += angleDelta;
    // Division truncates toward zero, so the rest keeps its sign: -150 gives -1 notch, leaves -30
    // and steps one value forward.
    const int notches = rest / kNotch;
    rest -= notches * kNotch;
    // Turned up (away from the user) the wheel shows the value above.
    if (notches != 0) step(field, -notches);
}

#include "moc_time_picker_model.cpp"
