/*
 * Rounds by adding half the divisor before an integer division, working in 128 bits so that no
 * product of two 64-bit values overflows; only the result is pinned to 64 bits.
 */
#include "core/finance/hourly_value.h"

#include <limits>

namespace {

qint64 saturated(__int128 value) {
    if (value > std::numeric_limits<qint64>::max()) return std::numeric_limits<qint64>::max();
    if (value < std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::min();
    return qint64(value);
}

}  // namespace

qint64 billableValue(qint64 seconds, qint64 rate) {
    const __int128 product = __int128(seconds) * rate;
    // Division truncates toward zero, so the half goes the product's way.
    return saturated((product + (product < 0 ? -1800 : 1800)) / 3600);
}

qint64 roundedPercent(qint64 part, qint64 all) {
    if (all <= 0) return 0;
    // 1 of 8 is 12.5: (200 + 8) / 16 gives 13.
    return saturated((__int128(200) * part + all) / (__int128(2) * all));
}
