#pragma once

// A smoke run (KORVALT_BENCH_SMOKE=1, as the test suite runs every benchmark):
// each benchmark runs once on tiny data, so one that no longer builds, loads
// its views or finds its list fails the suite. Its figures mean nothing.
#include <QtGlobal>

#include <algorithm>
#include <cstddef>

namespace bench {

inline bool smoke() {
    static const bool on = qEnvironmentVariableIntValue("KORVALT_BENCH_SMOKE") != 0;
    return on;
}

// How many times the usual data a run holds (KORVALT_BENCH_SCALE, 1 unless set): run
// once with 1 and once with 2 to see how a step grows with the data.
inline int scale() {
    static const int factor = std::max(1, qEnvironmentVariableIntValue("KORVALT_BENCH_SCALE"));
    return factor;
}

// A count of records: n times the scale, or a five-hundredth of n (at least `least`, at
// most n) in a smoke run.
inline int scaled(int n, int least = 10) {
    return smoke() ? std::min(n, std::max(least, n / 500)) : n * scale();
}

// At most n rows of a list of `size`: a smoke run's lists are shorter.
inline std::ptrdiff_t upTo(std::ptrdiff_t n, std::size_t size) {
    return std::min(n, std::ptrdiff_t(size));
}

// Repetitions or fixed iterations: n, or one in a smoke run.
inline int rounds(int n) {
    return smoke() ? 1 : n;
}

}  // namespace bench
