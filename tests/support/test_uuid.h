#pragma once

#include <QString>

// A valid record uuid numbered n. They differ only in their last digits, so
// lists ordered by uuid read in number order.
[[nodiscard]] inline QString uuidOf(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}
