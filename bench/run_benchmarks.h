#pragma once

// Runs the benchmarks asked for on the command line and says, by the exit
// status, whether any of them stopped with an error (`SkipWithError`): a smoke
// run of a benchmark that can no longer do its work then fails the suite.
#include <benchmark/benchmark.h>

#include <vector>

namespace bench {

class ErrorCountingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) ++errors;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    int errors = 0;
};

// After benchmark::Initialize: runs them, shuts the library down and gives
// main() its exit status.
inline int runBenchmarks() {
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors == 0 ? 0 : 1;
}

}  // namespace bench
