#pragma once

// main() of a benchmark that needs Qt's application object but no window.
#include "run_benchmarks.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#define KORVALT_CORE_BENCHMARK_MAIN()       \
    int main(int argc, char **argv) {       \
        QCoreApplication app(argc, argv);   \
        benchmark::Initialize(&argc, argv); \
        return bench::runBenchmarks();      \
    }
