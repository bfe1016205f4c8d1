// What the keyboard focus's trail costs in the app signed in on a store of
// 50,000 records, every tab built once (the tasks in each of their views,
// every finance tab): noting where the focus stands as a sheet opens over an
// invoice card, and choosing where it goes back to as the sheet closes, on
// the card itself and where the card is gone meanwhile.
#include "app/startup.h"
#include "core/db/local_store.h"
#include "core/providers/home_navigation.h"
#include "core/widgets/focus_trail.h"
#include "seeded_app.h"
#include "smoke.h"
#include "support/wait_for.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

const int kRecords = bench::scaled(50'000);

// Waits, with the events running, until ready() or 20 s passed.
bool waitUntil(const std::function<bool()>& ready) {
    const double until = bench::monotonicMs() + 20'000;
    while (!ready()) {
        if (bench::monotonicMs() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle(int ms) {
    const double until = bench::monotonicMs() + ms;
    while (bench::monotonicMs() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int itemsUnder(const QQuickItem *root) {
    int n = 0;
    for (const QQuickItem *child : root->childItems()) n += 1 + itemsUnder(child);
    return n;
}

// The first invoice card in sight under root.
QQuickItem *shownCard(QQuickItem *root) {
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible()) continue;
        if (child->objectName() == QLatin1String("financeInvoiceCard") &&
            FocusTrail::reachable(child))
            return child;
        if (QQuickItem *inside = shownCard(child)) return inside;
    }
    return nullptr;
}

// The app on the seeded store, each tab shown once, the finance tab's
// invoices last with the first invoice card focused.
struct App {
    QQmlEngine engine;
    std::unique_ptr<Startup> startup;
    QQuickWindow *window = nullptr;
    QQuickItem *card = nullptr;
    QString error;

    App() {
        bench::Seeded& store = bench::seeded(kRecords);
        LocalStore::configure(store.dir.path(), store.keychain);
        engine.addImportPath(QStringLiteral("qrc:/"));
        startup = std::make_unique<Startup>(&engine);
        waitForTask(startup->run());
        window = qobject_cast<QQuickWindow *>(startup->root());
        if (!window) {
            error = QStringLiteral("no window");
            return;
        }
        window->resize(1440, 900);
        const auto find = [this](const QString& name) {
            return window->findChild<QQuickItem *>(name);
        };
        if (!waitUntil([&] { return find(QStringLiteral("homeShell")); })) {
            error = QStringLiteral("no home shell");
            return;
        }
        for (const int tab : {HomeTab::Projects, HomeTab::Tasks, HomeTab::More}) {
            homeTabProvider().setTab(tab);
            settle(300);
        }
        for (const TasksView view : {TasksView::Board, TasksView::All, TasksView::Today}) {
            homeTabProvider().setTab(HomeTab::Tasks);
            tasksViewProvider().setView(view);
            settle(300);
        }
        homeTabProvider().setTab(HomeTab::Finance);
        QQuickItem *tabs = nullptr;
        if (!waitUntil([&] { return (tabs = find(QStringLiteral("financeTabs"))); })) {
            error = QStringLiteral("no finance tabs");
            return;
        }
        for (const int page : {4, 3, 2, 1, 0}) {
            tabs->setProperty("currentIndex", page);
            settle(300);
        }
        if (!waitUntil([&] { return (card = shownCard(window->contentItem())); })) {
            error = QStringLiteral("no invoice card shown");
            return;
        }
        card->forceActiveFocus(Qt::TabFocusReason);
        settle(200);
    }
    ~App() {
        delete window;
        LocalStore::shutdownForTesting();
    }
};

std::unique_ptr<App> theApp;

App& app() {
    if (!theApp) theApp = std::make_unique<App>();
    return *theApp;
}

void counters(benchmark::State& state, const App& a) {
    state.counters["items_in_window"] = itemsUnder(a.window->contentItem());
    state.counters["records"] = kRecords;
}

// As a sheet opens over the focused card.
void BM_TrailNotedAsASheetOpens(benchmark::State& state) {
    App& a = app();
    if (!a.error.isEmpty()) {
        state.SkipWithError(a.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        FocusTrail trail = FocusTrail::of(a.card);
        benchmark::DoNotOptimize(trail);
    }
    counters(state, a);
}
BENCHMARK(BM_TrailNotedAsASheetOpens)->Unit(benchmark::kMicrosecond)->MinTime(1);

// As it closes, the card still there.
void BM_TrailTargetOnTheCard(benchmark::State& state) {
    App& a = app();
    if (!a.error.isEmpty()) {
        state.SkipWithError(a.error.toUtf8().constData());
        return;
    }
    const FocusTrail trail = FocusTrail::of(a.card);
    for (auto _ : state) benchmark::DoNotOptimize(trail.target());
    counters(state, a);
}
BENCHMARK(BM_TrailTargetOnTheCard)->Unit(benchmark::kMicrosecond)->MinTime(1);

// As it closes, the card gone from sight meanwhile: the nearest stop around
// its place.
void BM_TrailTargetWithTheCardGone(benchmark::State& state) {
    App& a = app();
    if (!a.error.isEmpty()) {
        state.SkipWithError(a.error.toUtf8().constData());
        return;
    }
    const FocusTrail trail = FocusTrail::of(a.card);
    a.card->setVisible(false);
    QQuickItem *to = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(to = trail.target());
    a.card->setVisible(true);
    if (!to) state.SkipWithError("nothing to give the focus to");
    counters(state, a);
}
BENCHMARK(BM_TrailTargetWithTheCardGone)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing answers here: the start-up sync fails at once, as offline.
    qputenv("KORVALT_API_URL", "http://127.0.0.1:9");
    QGuiApplication app(argc, argv);
    bench::nameApp();
    benchmark::Initialize(&argc, argv);
    const int status = bench::runBenchmarks();
    theApp.reset();
    return status;
}
