#pragma once

#include <QtGlobal>

// Whole-toman arithmetic of billed time. A double misses exact halves
// (1,809 s at 1,000 is 502.5 and must give 503), so these work in integers.

// seconds × rate ÷ 3600, rounded to the nearest toman with halves away from
// zero for either sign; pinned at the 64-bit limits.
[[nodiscard]] qint64 billableValue(qint64 seconds, qint64 rate);

// part ÷ all as a whole percent, halves up; 0 when all is 0 or less.
[[nodiscard]] qint64 roundedPercent(qint64 part, qint64 all);
