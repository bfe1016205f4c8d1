// A signed-in cold start of the whole app on stores of 0, 10,000 and 50,000
// records, each run a fresh process: this program launched again with
// --app, which starts the app exactly as main() does, under an in-memory
// keychain that holds the store's key. Reported per start, from the launch:
// the first frame, the first frame of the dashboard with its figures, the
// end of the last busy 100 ms slice (idle), the CPU used until then and the
// peak resident memory; beside them, in the same run, the raw read and
// decrypt of the same boxes and the store's own open.
#include "app/startup.h"
#include "core/db/box.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/models/models.h"
#include "support/fake_http_transport.h"
#include "support/fake_secure_storage.h"
#include "support/wait_for.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "raw_box_read.h"

#include <cstdio>
#include <ctime>
#include <map>

Q_IMPORT_QML_PLUGIN(Korvalt_CorePlugin)
Q_IMPORT_QML_PLUGIN(KorvaltPlugin)

extern char **environ;

namespace {

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QString uuidOf(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// The stores: an active freelancer's years. Of every 100 records 40 are time
// entries, 30 tasks, 9 payments, 7 invoices, 7 ledger entries, 4 notes, 2
// expenses and 1 milestone; 30 clients and 120 projects come on top.

struct Seeded {
    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();
    qint64 payloadBytes = 0;
};

QDateTime daysAgo(QRandomGenerator& random, int days) {
    return QDateTime::currentDateTime().addSecs(-qint64(random.bounded(quint32(days) * 86'400u)));
}

std::unique_ptr<Seeded> seed(int records) {
    auto s = std::make_unique<Seeded>();
    LocalStore::configure(s->dir.path(), s->keychain);
    waitForTask(LocalStore::init());
    QRandomGenerator random(43);
    std::map<QString, std::vector<Json>> boxes;
    int next = 1;
    const int clients = records ? 30 : 0;
    const int projects = records ? 120 : 0;
    for (int n = 0; n < clients; ++n) {
        Client c{uuidOf(next++),
                 QStringLiteral("Client %1").arg(n),
                 QStringLiteral("Studio"),
                 QStringLiteral("0912000%1").arg(n, 4, 10, QLatin1Char('0')),
                 QStringLiteral("c%1@example.com").arg(n),
                 QStringLiteral("Prefers e-mail")};
        boxes["clients"].push_back(c.toMap());
    }
    std::vector<QString> projectUuids;
    for (int n = 0; n < projects; ++n) {
        Project p;
        p.uuid = uuidOf(next++);
        p.title = QStringLiteral("طراحی سایت %1").arg(n);
        p.clientUuid = uuidOf(1 + n % clients);
        p.description = QStringLiteral("A project with a short description");
        p.status = n % 4 == 0 ? ProjectStatus::done : ProjectStatus::active;
        p.budgetType = BudgetType(n % 3);
        p.budgetAmount = 40'000'000;
        p.hourlyRate = 500'000;
        p.monthlyFee = 9'000'000;
        p.startDate = daysAgo(random, 1000);
        p.dueDate = p.startDate->addDays(120);
        projectUuids.push_back(p.uuid);
        boxes["projects"].push_back(p.toMap());
    }
    const auto project = [&](int n) { return projectUuids[std::size_t(n) % projectUuids.size()]; };
    std::vector<QString> taskUuids, invoiceUuids;
    for (int n = 0; n < records; ++n) {
        const int slot = n % 100;
        const QString uuid = uuidOf(next++);
        if (slot < 40) {
            TimeEntry e{uuid,
                        project(n),
                        taskUuids.empty()
                            ? std::nullopt
                            : std::optional(taskUuids[std::size_t(n) % taskUuids.size()]),
                        daysAgo(random, 1100),
                        qint64(600 + random.bounded(7200)),
                        n % 3 ? QString() : QStringLiteral("Review with the client"),
                        n % 5 != 0};
            boxes["time_entries"].push_back(e.toMap());
        } else if (slot < 70) {
            TaskItem t;
            t.uuid = uuid;
            t.title = QStringLiteral("Task %1 — صفحه‌ی اصلی").arg(n);
            t.note = QString(120, QLatin1Char('n'));
            t.projectUuid = project(n);
            t.status = n % 3 ? TaskStatus::done : TaskStatus(n % 4);
            t.priority = TaskPriority(n % 4);
            t.createdAt = daysAgo(random, 1100);
            t.dueAt = t.createdAt.addDays(14);
            if (t.status == TaskStatus::done) t.doneAt = t.createdAt.addDays(7);
            t.estimateMinutes = 90;
            t.checklist = {{QStringLiteral("first step"), true},
                           {QStringLiteral("second step"), false}};
            taskUuids.push_back(uuid);
            boxes["tasks"].push_back(t.toMap());
        } else if (slot < 79) {
            PaymentRecord p;
            p.uuid = uuid;
            p.amount = 2'500'000;
            p.date = daysAgo(random, 1100);
            p.method = PayMethod(n % 5);
            if (!invoiceUuids.empty())
                p.invoiceUuid = invoiceUuids[std::size_t(n) % invoiceUuids.size()];
            p.projectUuid = project(n);
            boxes["payment_records"].push_back(p.toMap());
        } else if (slot < 86) {
            Invoice i;
            i.uuid = uuid;
            i.number = QStringLiteral("1403-%1").arg(n, 5, 10, QLatin1Char('0'));
            i.projectUuid = project(n);
            i.clientUuid = uuidOf(1 + n % clients);
            i.clientName = QStringLiteral("Client");
            i.issueDate = daysAgo(random, 1100);
            i.dueDate = i.issueDate.addDays(30);
            i.items = {{QStringLiteral("Design"), 1, 10'000'000},
                       {QStringLiteral("Development"), 3, 4'000'000}};
            i.taxPercent = 9;
            i.status = InvoiceStatus(n % 6);
            invoiceUuids.push_back(uuid);
            boxes["invoices"].push_back(i.toMap());
        } else if (slot < 93) {
            LedgerEntry l;
            l.uuid = uuid;
            l.kind = n % 4 ? LedgerKind::expense : LedgerKind::income;
            l.title = QStringLiteral("Rent");
            l.amount = 12'000'000;
            l.date = daysAgo(random, 1100);
            l.category = LedgerCategory(n % 12);
            l.paid = n % 7 != 0;
            boxes["ledger_entries"].push_back(l.toMap());
        } else if (slot < 97) {
            NoteItem note{uuid,
                          QStringLiteral("Meeting %1").arg(n),
                          QString(400, QLatin1Char('b')),
                          project(n),
                          n % 20 == 0,
                          daysAgo(random, 1100)};
            boxes["notes"].push_back(note.toMap());
        } else if (slot < 99) {
            Expense x{uuid,
                      900'000,
                      daysAgo(random, 1100),
                      ExpenseCategory(n % 7),
                      project(n),
                      QStringLiteral("Licence")};
            boxes["expenses"].push_back(x.toMap());
        } else {
            Milestone m{uuid,
                        project(n),
                        QStringLiteral("Milestone"),
                        5'000'000,
                        daysAgo(random, 1000).addDays(60),
                        MilestoneStatus(n % 5),
                        0};
            boxes["milestones"].push_back(m.toMap());
        }
    }
    for (const auto& [collection, payloads] : boxes) {
        std::vector<std::pair<QString, QByteArray>> entries;
        std::int64_t stamp = 1'700'000'000'000;
        for (const Json& p : payloads) {
            const QString uuid = QString::fromStdString(p["uuid"].get<std::string>());
            const StoredRecord r{uuid, p, ++stamp, false, false, false};
            entries.emplace_back(uuid, QByteArray::fromStdString(r.encode()));
            s->payloadBytes += entries.back().second.size();
        }
        LocalStore::box(collection).putAll(entries);
    }
    // Past the first start: the reminders question was answered then.
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::remindersPermissionAsked),
                           QStringLiteral("true"));
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), QStringLiteral("tok"));
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user),
                           QString::fromStdString(userJson().dump()));
    LocalStore::shutdownForTesting();
    return s;
}

Seeded& seeded(int records) {
    static std::map<int, std::unique_ptr<Seeded>> stores;
    auto& slot = stores[records];
    if (!slot) slot = seed(records);
    return *slot;
}

// ---------------------------------------------------------------------------
// The launched app.

QString keychainText(const FakeSecureStorage& keychain) {
    Json j = Json::object();
    for (auto it = keychain.entries.begin(); it != keychain.entries.end(); ++it)
        j[it.key().toStdString()] = it.value().toStdString();
    return QString::fromStdString(j.dump());
}

bool dashboardShowsFigures(QObject *root) {
    for (QObject *o : root->findChildren<QObject *>()) {
        if (qstrcmp(o->metaObject()->className(), "DashboardPresenter") != 0) continue;
        return !o->property("incomeText").toString().isEmpty();
    }
    return false;
}

// The peak resident memory of this process since it was started, in KiB.
long long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Prints "first_frame dashboard idle cpu peak": times in ms of the monotonic
// clock, cpu the process CPU at idle, peak the resident high-water mark in KiB;
// then quits.
int runApp(int argc, char **argv, const QString& dataDir, const QString& keychain) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KORVALT_APP_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvalt"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    auto secure = std::make_shared<FakeSecureStorage>();
    const Json entries = Json::parse(keychain.toStdString());
    for (const auto& [key, value] : entries.items())
        secure->entries.insert(QString::fromStdString(key),
                               QString::fromStdString(value.get<std::string>()));
    LocalStore::configure(dataDir, secure);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Startup startup(&engine);

    double firstFrame = -1, dashboard = -1, lastBusy = -1, cpuAtIdle = 0;
    double lastCpu = 0;
    QTimer slice;
    slice.setTimerType(Qt::PreciseTimer);
    int quietSlices = 0;
    QObject::connect(&startup, &Startup::mounted, &app, [&] {
        auto *window = qobject_cast<QQuickWindow *>(startup.root());
        if (!window) return;
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&, window] {
            const double now = monotonicMs();
            if (firstFrame < 0) firstFrame = now;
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
            std::printf("%.3f %.3f %.3f %.3f %lld\n", firstFrame, dashboard, lastBusy, cpuAtIdle,
                        peakResidentKb());
            std::fflush(stdout);
            app.quit();
        }
        lastCpu = cpu;
    });
    // A start that never shows the dashboard is reported as such.
    QTimer::singleShot(60'000, &app, [&] {
        std::printf("-1 -1 -1 -1 -1\n");
        app.quit();
    });
    startup.start();
    const int rc = QGuiApplication::exec();
    LocalStore::shutdownForTesting();
    return rc;
}

struct Launch {
    double firstFrame = 0, dashboard = 0, idle = 0, cpu = 0, peakMb = 0;
    bool ok = false;
};

std::string s_self;

Launch launch(Seeded& store) {
    Launch out;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string dir = store.dir.path().toStdString();
    const std::string keys = keychainText(*store.keychain).toStdString();
    std::vector<char *> args{s_self.data(), const_cast<char *>("--app"),
                             const_cast<char *>(dir.c_str()), const_cast<char *>(keys.c_str()),
                             nullptr};
    pid_t pid = 0;
    const double start = monotonicMs();
    const int spawned = posix_spawn(&pid, s_self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return out;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    double frame = -1, dash = -1, idle = -1, cpu = -1, peakKb = -1;
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf", &frame, &dash, &idle, &cpu, &peakKb) !=
            5 ||
        frame < 0)
        return out;
    out.firstFrame = frame - start;
    out.dashboard = dash - start;
    out.idle = idle - start;
    out.cpu = cpu;
    out.peakMb = peakKb / 1024.0;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    b->Arg(0)->Arg(10'000)->Arg(50'000);
}

}  // namespace

BENCHMARK(BM_RawReadAndDecrypt)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenStore)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ColdStart)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing answers here: the start-up sync fails at once, as offline.
    qputenv("KORVALT_API_URL", "http://127.0.0.1:9");
    if (argc == 4 && qstrcmp(argv[1], "--app") == 0) {
        // The user's own settings (language, first-run flags) stay out of it.
        qputenv("XDG_CONFIG_HOME", QByteArray(argv[2]) + "/config");
        int appArgc = 1;
        return runApp(appArgc, argv, QString::fromLocal8Bit(argv[2]),
                      QString::fromLocal8Bit(argv[3]));
    }
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    s_self.assign(self, n > 0 ? std::size_t(n) : 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
