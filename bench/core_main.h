#pragma once

// main() of a benchmark that needs Qt's application object but no window.
// Local time is read as the app reads it: the system zone named once at start.
#include "core/platform/local_zone.h"
#include "run_benchmarks.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#define KORVALT_CORE_BENCHMARK_MAIN()       \
    int main(int argc, char **argv) {       \
        LocalZone::pin();                   \
        QCoreApplication app(argc, argv);   \
        benchmark::Initialize(&argc, argv); \
        return bench::runBenchmarks();      \
    }
