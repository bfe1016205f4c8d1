// A signed-in cold start of the whole app on stores of 0, 10,000, 50,000 and
// 100,000 records, each run a fresh process: this program launched again with
// --app, which starts the app exactly as main() does, under an in-memory
// keychain that holds the store's key. Reported per start, from the launch:
// the first frame, the first frame of the dashboard with its figures, the
// end of the last busy 100 ms slice (idle), the CPU used until then and the
// peak resident memory; beside them, in the same run, the raw read and
// decrypt of the same boxes and the store's own open.
#include "app/startup.h"
#include "core/db/local_store.h"
#include "raw_box_read.h"
#include "seeded_app.h"
#include "smoke.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

using namespace bench;

bool dashboardShowsFigures(QObject *root) {
    for (QObject *o : root->findChildren<QObject *>()) {
        if (qstrcmp(o->metaObject()->className(), "DashboardPresenter") != 0) continue;
        return !o->property("incomeText").toString().isEmpty();
    }
    return false;
}

// Prints "first_frame dashboard idle cpu peak frame_cpu": times in ms of the
// monotonic clock, cpu the process CPU at idle, peak the resident high-water
// mark in KiB, frame_cpu the process CPU at the first frame; then quits.
int runApp(int argc, char **argv, const QString& dataDir, const QString& keychain) {
    QGuiApplication app(argc, argv);
    nameApp();
    configureStore(dataDir, keychain);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Startup startup(&engine);

    double firstFrame = -1, dashboard = -1, lastBusy = -1, cpuAtIdle = 0, cpuAtFrame = 0;
    double lastCpu = 0;
    QTimer slice;
    slice.setTimerType(Qt::PreciseTimer);
    int quietSlices = 0;
    QObject::connect(&startup, &Startup::mounted, &app, [&] {
        auto *window = qobject_cast<QQuickWindow *>(startup.root());
        if (!window) return;
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&, window] {
            const double now = monotonicMs();
            if (firstFrame < 0) {
                firstFrame = now;
                cpuAtFrame = cpuMs();
            }
            if (dashboard < 0 && dashboardShowsFigures(window)) {
                dashboard = now;
                lastBusy = now;
                lastCpu = cpuMs();
                cpuAtIdle = lastCpu;
                slice.start(100);
            }
        });
    });
    // Idle: the end of the last 100 ms slice that took more than 10 ms of CPU
    // (as bench_startup_idle counts), once 2 s have passed without one.
    QObject::connect(&slice, &QTimer::timeout, &app, [&] {
        const double cpu = cpuMs();
        if (qEnvironmentVariableIsSet("KORVALT_BENCH_SLICES") && cpu - lastCpu > 10)
            std::fprintf(stderr, "busy slice at +%.0f ms: %.1f ms of CPU\n",
                         monotonicMs() - dashboard, cpu - lastCpu);
        if (cpu - lastCpu > 10) {
            lastBusy = monotonicMs();
            cpuAtIdle = cpu;
            quietSlices = 0;
        } else if (++quietSlices == 20) {
            std::printf("%.3f %.3f %.3f %.3f %lld %.3f\n", firstFrame, dashboard, lastBusy,
                        cpuAtIdle, peakResidentKb(), cpuAtFrame);
            std::fflush(stdout);
            app.quit();
        }
        lastCpu = cpu;
    });
    // A start that never shows the dashboard is reported as such.
    QTimer::singleShot(60'000, &app, [&] {
        std::printf("-1 -1 -1 -1 -1 -1\n");
        app.quit();
    });
    startup.start();
    const int rc = QGuiApplication::exec();
    LocalStore::shutdownForTesting();
    return rc;
}

struct Launch {
    double firstFrame = 0, dashboard = 0, idle = 0, cpu = 0, peakMb = 0, frameCpu = 0;
    bool ok = false;
};

Launch launch(Seeded& store) {
    Launch out;
    const double start = monotonicMs();
    const auto [text, exited] = runSelf(
        {"--app", store.dir.path().toStdString(), keychainText(*store.keychain).toStdString()});
    double frame = -1, dash = -1, idle = -1, cpu = -1, peakKb = -1, frameCpu = -1;
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &frame, &dash, &idle, &cpu, &peakKb,
                    &frameCpu) != 6 ||
        frame < 0)
        return out;
    out.firstFrame = frame - start;
    out.dashboard = dash - start;
    out.idle = idle - start;
    out.cpu = cpu;
    out.peakMb = peakKb / 1024.0;
    out.frameCpu = frameCpu;
    out.ok = exited;
    return out;
}

// One launch per iteration; the reported time is the first frame's.
void BM_ColdStart(benchmark::State& state) {
    Seeded& store = seeded(int(state.range(0)));
    Launch l;
    for (auto _ : state) {
        l = launch(store);
        if (!l.ok) {
            state.SkipWithError("the app did not show its dashboard");
            break;
        }
        state.SetIterationTime(l.firstFrame / 1e3);
    }
    state.counters["first_frame_ms"] = l.firstFrame;
    // The process's CPU until then: steadier than the wall clock on a busy machine.
    state.counters["first_frame_cpu_ms"] = l.frameCpu;
    state.counters["dashboard_ms"] = l.dashboard;
    state.counters["dashboard_after_ms"] = l.dashboard - l.firstFrame;
    state.counters["idle_ms"] = l.idle;
    state.counters["idle_after_dashboard_ms"] = l.idle - l.dashboard;
    state.counters["cpu_ms"] = l.cpu;
    state.counters["peak_mb"] = l.peakMb;
    state.counters["payload_mb"] = double(store.payloadBytes) / (1024.0 * 1024.0);
}

// What opening costs at the least: reading the same files and decrypting every
// value with OpenSSL, without checksums, decoding or an index.
void BM_RawReadAndDecrypt(benchmark::State& state) {
    Seeded& store = seeded(int(state.range(0)));
    const QByteArray key = QByteArray::fromBase64(
        store.keychain->entries.value(QStringLiteral("hive_key")).toLatin1());
    for (auto _ : state)
        benchmark::DoNotOptimize(RawBoxRead::readAndDecrypt(store.dir.path(), key));
}

double heapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The store's own open of the same boxes, in this process, and the heap it
// holds while open beside the decrypted payload it holds.
void BM_OpenStore(benchmark::State& state) {
    Seeded& store = seeded(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapInUseMb();
        state.ResumeTiming();
        LocalStore::configure(store.dir.path(), store.keychain);
        waitForTask(LocalStore::init());
        state.PauseTiming();
        held = heapInUseMb() - before;
        LocalStore::shutdownForTesting();
        state.ResumeTiming();
    }
    const double payload = double(store.payloadBytes) / (1024.0 * 1024.0);
    state.counters["heap_mb"] = held;
    state.counters["payload_mb"] = payload;
    state.counters["heap_per_payload"] = payload > 0 ? held / payload : 0;
}

void sizes(benchmark::internal::Benchmark *b) {
    b->Arg(0)->Arg(bench::scaled(10'000))->Arg(bench::scaled(50'000))->Arg(bench::scaled(100'000));
}

}  // namespace

BENCHMARK(BM_RawReadAndDecrypt)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenStore)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ColdStart)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(bench::rounds(5))
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    // Offscreen unless told otherwise: a start can be watched in a window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing answers here: the start-up sync fails at once, as offline.
    qputenv("KORVALT_API_URL", "http://127.0.0.1:9");
    if (argc == 4 && qstrcmp(argv[1], "--app") == 0) {
        // The user's own settings (language, first-run flags) stay out of it.
        qputenv("XDG_CONFIG_HOME", QByteArray(argv[2]) + "/config");
        int appArgc = 1;
        return runApp(appArgc, argv, QString::fromLocal8Bit(argv[2]),
                      QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
