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

// A count of records: n, or a five-hundredth of it (at least `least`, at most n) in a
// smoke run.
inline int scaled(int n, int least = 10) {
    return smoke() ? std::min(n, std::max(least, n / 500)) : n;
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
