// How long the app keeps working after its first frame, signed in on a store
// of 50,000 records: CPU time spent in the first 500 ms after the frame, in
// the 2.5 s after that, and the end of the last busy 100 ms slice.
#include "app/startup.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "smoke.h"
#include "support/fake_http_transport.h"
#include "support/fake_secure_storage.h"
#include "support/wait_for.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

const int kRecords = bench::scaled(50'000);

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double monotonicS() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

Json taskPayload(const QString& uuid, int i) {
    Json p = Json::object();
    p["uuid"] = uuid.toStdString();
    p["project_uuid"] = "00000000-0000-4000-8000-000000000001";
    p["title"] = "Task " + std::to_string(i);
    p["description"] = std::string(200, 'd');
    p["status"] = "todo";
    p["priority"] = "medium";
    p["created_at"] = "2026-03-01T08:00:00.000Z";
    return p;
}

struct SignedInStore {
    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();
    SignedInStore() {
        LocalStore::configure(dir.path(), keychain);
        waitForTask(LocalStore::init());
        const auto& collections = LocalStore::collections();
        for (int i = 0; i < kRecords; ++i) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Mostly tasks and time entries, the big collections of a working account.
            const QString c =
                i % 2 ? QStringLiteral("tasks") : collections[(i / 2) % collections.size()];
            Json p = c == QStringLiteral("tasks") ? taskPayload(uuid, i)
                                                  : Json{{"uuid", uuid.toStdString()}};
            LocalStore::applyRemote(c, uuid, p, 1000 + i, false);
        }
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), QStringLiteral("tok"));
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user),
                               QString::fromStdString(userJson().dump()));
        LocalStore::shutdownForTesting();
    }
};

void BM_IdleAfterFirstFrame50k(benchmark::State& state) {
    static SignedInStore store;
    for (auto _ : state) {
        LocalStore::configure(store.dir.path(), store.keychain);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        Startup startup(&engine);
        double frameCpu = -1;
        QObject::connect(&startup, &Startup::mounted, [&] {
            auto *window = qobject_cast<QQuickWindow *>(startup.root());
            if (!window) return;
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (frameCpu >= 0) return;
                frameCpu = cpuMs();
                std::fprintf(stderr, "first frame at monotonic %.3f\n", monotonicS());
            });
        });
        // A real event loop throughout, so that the measuring itself sleeps.
        QEventLoop firstFrame;
        QObject::connect(&startup, &Startup::mounted, &firstFrame, [&] {
            if (auto *w = qobject_cast<QQuickWindow *>(startup.root()))
                QObject::connect(w, &QQuickWindow::frameSwapped, &firstFrame, &QEventLoop::quit);
        });
        startup.start();
        firstFrame.exec();
        QEventLoop loop;

        // CPU per 100 ms slice for 3 s after the first frame.
        std::vector<double> slices;
        double last = frameCpu;
        QTimer slice;
        slice.setTimerType(Qt::PreciseTimer);
        QObject::connect(&slice, &QTimer::timeout, &loop, [&] {
            const double now = cpuMs();
            slices.push_back(now - last);
            last = now;
            if (slices.size() == 30) loop.quit();
        });
        slice.start(100);
        loop.exec();
        slice.stop();
        double first = 0, after = 0, busyUntil = 0;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            (i < 5 ? first : after) += slices[i];
            if (slices[i] > 10) busyUntil = double(i + 1) * 100;
        }
        state.counters["cpu_ms_0_500"] = first;
        state.counters["cpu_ms_500_3000"] = after;
        state.counters["busy_until_ms"] = busyUntil;
        LocalStore::shutdownForTesting();
    }
}

}  // namespace

BENCHMARK(BM_IdleAfterFirstFrame50k)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing answers here: the start-up sync fails at once, as offline.
    qputenv("KORVALT_API_URL", "http://127.0.0.1:9");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
