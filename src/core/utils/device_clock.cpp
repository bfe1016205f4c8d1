/*
 * Reads time from a replaceable static source, or from the system clock when none is set.
 */
#include "core/utils/device_clock.h"

QDateTime DeviceClock::now() {
    return s_source ? s_source() : QDateTime::currentDateTime();
}

void DeviceClock::setSourceForTesting(std::function<QDateTime()> source) {
    s_source = std::move(source);
}
