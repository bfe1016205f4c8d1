#pragma once

// The figures of a screen that makes its search texts ahead, between frames:
// its first search with and without that work done, and the work itself in
// the app's slices.
#include "core/screens/ahead_work.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace bench {

// The first search of a fresh screen: with `madeAhead`, once its work ahead
// has made the search texts; without, the search makes them itself.
template <typename Screen>
void firstSearch(benchmark::State& state, const QString& query, bool madeAhead) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Screen>();
        if (madeAhead) AheadWork::instance().finish();
        state.ResumeTiming();
        fresh->setQuery(query);
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}

// All of a fresh screen's work ahead, slice by slice (`prepare(screen,
// deadline)` makes what fits before the deadline and says whether more is
// left), with the number of slices and the longest one.
template <typename Screen, typename Prepare>
void workAheadInSlices(benchmark::State& state, Prepare prepare) {
    qint64 longestNs = 0;
    int slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Screen>();
        AheadWork::instance().cancel(fresh.get());
        state.ResumeTiming();
        slices = 0;
        for (bool more = true; more; ++slices) {
            QElapsedTimer slice;
            slice.start();
            more = prepare(*fresh, QDeadlineTimer(AheadWork::kSliceMs, Qt::PreciseTimer));
            longestNs = std::max(longestNs, slice.nsecsElapsed());
        }
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["slices"] = slices;
    state.counters["longest_slice_ms"] = double(longestNs) / 1e6;
}

}  // namespace bench
