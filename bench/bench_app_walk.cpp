// A walk through the whole app on the 50,000-record store (the stores of
// bench_cold_start), a fresh process each round: this program launched again
// with --walk, signed in as main() starts the app. Once the dashboard shows
// its figures the walk opens every tab, the tasks views, the finance tabs, a
// project page and its tasks tab, the calendar, the notes, the reports and
// the clients; scrolls each list to its end (300 px a frame, the first and
// the last frames of a long list, a short one down and up again until it has
// drawn as many frames as a long list's half; the ledger month after month);
// and types into each search. Reported per step: the time from the switch
// (or the search's report after its 220 ms wait) to the first frame that
// shows it, how long frames kept coming after that, and the scrolled frames'
// median, 99th percentile and slowest.
#include "app/startup.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "screen_scroll.h"
#include "seeded_app.h"
#include "smoke.h"
#include "support/qml_ui.h"

#include <QAbstractAnimation>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

using namespace bench;

// What one step of the walk measured, printed by the walking process as a
// line "name shown settle median p99 max frames" (ms; -1 where it does not apply).
struct Step {
    std::string name;
    double shown = -1, settle = -1, median = -1, p99 = -1, max = -1;
    int frames = 0;
};

// The walk inside the launched app.
class Walker {
  public:
    explicit Walker(QQuickWindow *window) : m_window(window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window,
                         [this] { m_swaps.push_back(monotonicMs()); });
    }

    [[nodiscard]] QQuickItem *find(const QString& name) const {
        return findVisible(m_window->contentItem(), name);
    }

    // A property of the shown item of this name, when there is one.
    void set(const QString& name, const char *property, const QVariant& value) {
        if (QQuickItem *item = find(name)) item->setProperty(property, value);
    }

    // The time of the first frame after `since` at which shown() holds, or
    // -1 when none comes within the timeout.
    double frameShowing(double since, const std::function<bool()>& shown, int timeoutMs = 10'000) {
        const double deadline = monotonicMs() + timeoutMs;
        std::size_t seen = firstSwapAfter(since);
        while (monotonicMs() < deadline) {
            if (seen < m_swaps.size()) {
                if (shown()) return m_swaps[seen];
                seen = m_swaps.size();
                continue;
            }
            m_window->update();
            nextFrame(int(deadline - monotonicMs()));
        }
        return -1;
    }

    // How long after `from` frames kept coming: the last one before a gap of
    // 400 ms. Frames still coming at the cap (2 s in a smoke run, 10 s
    // otherwise) fail the walk: nothing the app shows moves that long on its
    // own, so it is drawing when it should be at rest.
    double settle(double from, const std::string& step = {}) {
        const double cap = from + (smoke() ? 2'000 : 10'000);
        bool traced = step.empty();
        bool rested = false;
        while (monotonicMs() < cap) {
            if (!nextFrame(400)) {
                rested = true;
                break;
            }
            if (!traced && monotonicMs() > from + 1'000) {
                traceRunning(step + " (1 s on)");
                traced = true;
            }
        }
        if (!rested) {
            std::fprintf(stderr, "walk: frames still came %.0f ms after %s\n", monotonicMs() - from,
                         step.c_str());
            m_failed = true;
        }
        const double last = m_swaps.empty() ? from : m_swaps.back();
        return std::max(0.0, last - from);
    }

    // A switch: `act`, then its first frame where `shown` holds and the frames after it.
    Step open(const std::string& name, const std::function<void()>& act,
              const std::function<bool()>& shown) {
        quiet();
        Step s{name};
        const double start = monotonicMs();
        act();
        const double at = frameShowing(start, shown);
        if (at < 0) {
            std::fprintf(stderr, "walk: %s never showed\n", name.c_str());
            m_failed = true;
            return s;
        }
        s.shown = at - start;
        traceRunning(name);
        s.settle = settle(at, name);
        return s;
    }

    // With KORVALT_WALK_TRACE set: what still runs after a step (animations,
    // repeating timers), to find what keeps drawing.
    void traceRunning(const std::string& step) const {
        if (!qEnvironmentVariableIsSet("KORVALT_WALK_TRACE")) return;
        for (QObject *o : m_window->findChildren<QObject *>()) {
            const QMetaObject *m = o->metaObject();
            const QByteArray cls(m->className());
            // A scroll bar on show fades out after a pause, drawing all along.
            if (cls.contains("ScrollBar") || cls.contains("ScrollIndicator")) {
                auto *bar = qobject_cast<QQuickItem *>(o);
                auto *thumb = bar ? bar->property("contentItem").value<QQuickItem *>() : nullptr;
                if (bar && (bar->property("active").toBool() || (thumb && thumb->opacity() > 0)))
                    std::fprintf(
                        stderr, "after %s: %s shown (active %d, opacity %.2f) under %s\n",
                        step.c_str(), cls.constData(), bar->property("active").toBool(),
                        thumb ? thumb->opacity() : -1.0,
                        bar->parentItem() ? qPrintable(bar->parentItem()->objectName()) : "");
                continue;
            }
            // A state's transition runs its animations itself; a busy
            // indicator draws every frame while it runs, even out of sight.
            const bool animation = m->inherits(&QAbstractAnimation::staticMetaObject) ||
                                   cls.contains("Animat") || cls.contains("Transition") ||
                                   cls.contains("BusyIndicator");
            const bool timer = cls.contains("Timer");
            if (!animation && !timer) continue;
            if (!o->property("running").toBool()) continue;
            if (timer && !o->property("repeat").toBool()) continue;
            QString where;
            for (QObject *up = o->parent(); up && where.size() < 200; up = up->parent())
                where +=
                    QStringLiteral(" < %1(%2)")
                        .arg(QString::fromLatin1(up->metaObject()->className()), up->objectName());
            std::fprintf(stderr, "after %s: %s running%s\n", step.c_str(), m->className(),
                         qPrintable(where));
        }
    }

    // The list from its start to its end, `step` px a frame: a long list
    // its first and its last `budget / 2` frames, a shorter one down to its
    // end and back up, over and over, until it has drawn `budget / 2`.
    Step scroll(const std::string& name, QQuickItem *list, qreal step = 300) {
        Step s{name};
        if (!list) {
            std::fprintf(stderr, "walk: no list for %s\n", name.c_str());
            m_failed = true;
            return s;
        }
        if (!scrolls(name)) return s;
        quiet();
        m_shots = {name, 0};
        std::vector<double> frames;
        scrollFrames(list, step, budget(), frames);
        // A list of a few screens would show nothing but its first frames.
        const int wanted = budget() / 2;
        for (std::size_t drawn = frames.size(); int(frames.size()) < wanted;) {
            scrollFrames(list, step, wanted - int(frames.size()), frames, Pass::UpAndDown);
            if (frames.size() == drawn) break;  // nothing to scroll
            drawn = frames.size();
        }
        toTop(list);
        shootRows(list);
        summarise(s, std::move(frames));
        return s;
    }

    // The ledger shows one month, a few screens long: it is scrolled from
    // its start to its end month after month, back from the current one,
    // until its frames are as many as a long list's or a month shows no
    // entry. The first frame of each month after the step is `months`.
    std::pair<Step, Step> scrollLedger() {
        Step s{"scroll_ledger"}, months{"ledger_months"};
        if (!scrolls(s.name)) return {s, months};
        m_shots = {s.name, 0};
        QQuickItem *tab = find(QStringLiteral("ledgerTab"));
        QObject *figures = tab ? tab->property("figures").value<QObject *>() : nullptr;
        QQuickItem *list = find(QStringLiteral("ledgerList"));
        if (!figures || !list) {
            std::fprintf(stderr, "walk: no ledger to scroll\n");
            m_failed = true;
            return {s, months};
        }
        quiet();
        std::vector<double> frames, switches;
        for (int month = 0; month < 120 && int(frames.size()) < budget(); ++month) {
            if (month > 0) {
                const QString before = figures->property("monthLabel").toString();
                const double start = monotonicMs();
                QMetaObject::invokeMethod(figures, "step", Q_ARG(int, -1));
                const double at = frameShowing(
                    start, [&] { return figures->property("monthLabel").toString() != before; });
                if (at < 0) {
                    std::fprintf(stderr, "walk: the ledger's month never changed\n");
                    m_failed = true;
                    break;
                }
                switches.push_back(at - start);
                quiet();
            }
            if (!figures->property("hasEntries").toBool()) break;
            scrollFrames(list, 300, budget() - int(frames.size()), frames);
            toTop(list);
        }
        summarise(s, std::move(frames));
        summarise(months, std::move(switches));
        QMetaObject::invokeMethod(figures, "showThisMonth");
        quiet();
        return {s, months};
    }

    // Types text into the search field `name` as a user does, then measures
    // from its report (220 ms after the last key) to the first frame after
    // the list under it changed; then clears the search.
    Step search(const std::string& name, const QString& field, const QString& text,
                const QString& listName) {
        Step s{name};
        QQuickItem *box = find(field);
        QQuickItem *input = box ? findVisible(box, QStringLiteral("searchInput")) : nullptr;
        if (!input) {
            std::fprintf(stderr, "walk: no search field %s\n", qPrintable(field));
            m_failed = true;
            return s;
        }
        quiet();
        input->forceActiveFocus(Qt::MouseFocusReason);
        QQuickItem *list = find(listName);
        const int before = list ? list->property("count").toInt() : -1;
        for (const QChar c : text) QTest::keyClick(m_window, c.toLatin1(), {}, 30);
        const double reported = monotonicMs() + 220;
        // The first frame that draws the list with its new rows.
        const double at = frameShowing(
            reported, [&] { return list && list->property("count").toInt() != before; }, 3'000);
        if (at >= 0) {
            s.shown = at - reported;
            traceRunning(name);
            s.settle = settle(at, name);
        } else {
            // The query must narrow the list: one that matches every row
            // measures nothing, and a search that stopped working looks the same.
            std::fprintf(stderr, "walk: %s changed no row\n", name.c_str());
            m_failed = true;
        }
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTest::keyClick(m_window, Qt::Key_Return);
        quiet();
        return s;
    }

    // Back from a page by its back button (Escape needs an active window,
    // which a display without a window manager does not give).
    void back() {
        if (QQuickItem *button = find(QStringLiteral("backButton")))
            QMetaObject::invokeMethod(button, "clicked");
        else
            QTest::keyClick(m_window, Qt::Key_Escape);
        quiet();
    }

    void run(QQuickItem *scope, const QString& js) {
        QQmlExpression call(qmlContext(scope), scope, js);
        call.evaluate();
        if (call.hasError()) {
            std::fprintf(stderr, "walk: %s\n", qPrintable(call.error().toString()));
            m_failed = true;
        }
    }

    [[nodiscard]] bool failed() const { return m_failed; }
    QQuickWindow *window() const { return m_window; }

    // Until no frame has come for 300 ms (at most 10 s, 1 s in a smoke run).
    void quiet() {
        const double cap = monotonicMs() + (smoke() ? 1'000 : 10'000);
        while (monotonicMs() < cap && nextFrame(300)) {
        }
    }

  private:
    // KORVALT_WALK_SCROLL=ledger,board scrolls only the lists whose step
    // names hold "ledger" or "board", so that a profile of the walk is
    // mostly theirs.
    static bool scrolls(const std::string& step) {
        static const QList<QByteArray> only = qgetenv("KORVALT_WALK_SCROLL").split(',');
        return only == QList<QByteArray>{QByteArray()} ||
               std::any_of(only.begin(), only.end(), [&](const QByteArray& part) {
                   return !part.isEmpty() && step.find(part.constData()) != std::string::npos;
               });
    }

    // Frames a long list is scrolled for (the first and the last half).
    static int budget() { return smoke() ? 20 : 1'000; }

    // Where a list starts and where its last row ends in sight.
    static qreal top(QQuickItem *list) {
        return list->property("originY").toReal() - list->property("topMargin").toReal();
    }
    static qreal bottom(QQuickItem *list) {
        return list->property("originY").toReal() + list->property("contentHeight").toReal() +
               list->property("bottomMargin").toReal() - list->height();
    }

    // A pass of scrollFrames: down from the list's start, or (a short list
    // scrolled again) up from its end to its start and down again.
    enum class Pass { Down, UpAndDown };

    // Scrolls `list` to its end, `step` px a frame, adding each frame's time
    // to `frames`: at most `budget` frames, the first and the last half of a
    // list longer than that. The list stays at its end.
    void scrollFrames(QQuickItem *list, qreal step, int budget, std::vector<double>& frames,
                      Pass pass = Pass::Down) {
        int counted = 0;
        const auto frame = [&](qreal y) {
            const double start = monotonicMs();
            list->setProperty("contentY", y);
            if (!nextFrame(2'000)) return false;
            frames.push_back(m_swaps.back() - start);
            ++counted;
            shoot();
            return true;
        };
        if (pass == Pass::UpAndDown) {
            // From where the last pass left it (its end) up to its start.
            qreal y = list->property("contentY").toReal();
            for (int n = 0; n < 4 * budget && counted < budget && y > top(list) + 0.5; ++n) {
                y = std::max(y - step, top(list));
                if (!frame(y)) return;
            }
        } else {
            list->setProperty("contentY", top(list));
            nextFrame(1'000);
        }
        qreal y = top(list);
        for (int n = 0; n < 4 * budget && counted < budget && y < bottom(list) - 0.5; ++n) {
            if (pass == Pass::Down && counted == budget / 2 &&
                bottom(list) - y > step * budget / 2) {
                // Past the middle of a long list at once, not counted.
                y = bottom(list) - step * budget / 2;
                list->setProperty("contentY", y);
                nextFrame(1'000);
                continue;
            }
            y = std::min(y + step, bottom(list));
            if (!frame(y)) break;
        }
    }

    void toTop(QQuickItem *list) {
        list->setProperty("contentY", top(list));
        nextFrame(1'000);
    }

    static void summarise(Step& s, std::vector<double> frames) {
        s.frames = int(frames.size());
        if (frames.empty()) return;
        std::sort(frames.begin(), frames.end());
        s.median = frames[frames.size() / 2];
        s.p99 = frames[std::size_t(0.99 * double(frames.size() - 1))];
        s.max = frames.back();
    }

    // Waits for the next frame; false when none comes within the timeout.
    bool nextFrame(int timeoutMs) {
        const std::size_t before = m_swaps.size();
        QEventLoop loop;
        const auto c = QObject::connect(m_window, &QQuickWindow::frameSwapped, &loop,
                                        &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(std::max(1, timeoutMs), &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
        return m_swaps.size() > before;
    }

    // KORVALT_WALK_SHOTS=dir: a picture of every 20th scrolled frame of
    // each list, as dir/<step>-<frame>.png, to compare two builds' rows at
    // the same places. It slows the walk: its times then mean nothing.
    void shoot() {
        static const QString dir = qEnvironmentVariable("KORVALT_WALK_SHOTS");
        if (dir.isEmpty() || m_shots.frame++ % 20 != 0) return;
        m_window->grabWindow().save(QStringLiteral("%1/%2-%3.png")
                                        .arg(dir, QString::fromStdString(m_shots.step))
                                        .arg(m_shots.frame - 1, 4, 10, QLatin1Char('0')));
    }

    // With KORVALT_WALK_SHOTS, pictures of the list with 25 of its rows
    // spread over it at its top, <step>-row<index>.png: where a frame's
    // scrolling leaves the rows depends on the heights the list has met so
    // far, a row put at the top does not.
    void shootRows(QQuickItem *list) {
        static const QString dir = qEnvironmentVariable("KORVALT_WALK_SHOTS");
        const int count = list->property("count").toInt();
        if (dir.isEmpty() || count == 0) return;
        for (int i = 0; i < 25; ++i) {
            const int row = int(qint64(count - 1) * i / 24);
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                      Q_ARG(int, 1 /* ListView.Beginning */));
            m_window->update();
            nextFrame(1'000);
            quiet();
            m_window->grabWindow().save(QStringLiteral("%1/%2-row%3.png")
                                            .arg(dir, QString::fromStdString(m_shots.step))
                                            .arg(row, 5, 10, QLatin1Char('0')));
        }
        toTop(list);
    }

    [[nodiscard]] std::size_t firstSwapAfter(double t) const {
        return std::size_t(std::upper_bound(m_swaps.begin(), m_swaps.end(), t) - m_swaps.begin());
    }

    QQuickWindow *m_window;
    struct {
        std::string step;
        int frame = 0;
    } m_shots;
    std::vector<double> m_swaps;
    bool m_failed = false;
};

QQuickItem *financeList(Walker& w, int tab) {
    for (QQuickItem *list : allVisible(w.window()->contentItem(), QStringLiteral("financeList"))) {
        for (QQuickItem *up = list; up; up = up->parentItem()) {
            const QVariant t = up->property("tab");
            if (t.isValid()) {
                if (t.toInt() == tab) return list;
                break;
            }
        }
    }
    return nullptr;
}

std::vector<Step> walk(Walker& w) {
    std::vector<Step> steps;
    const auto shows = [&w](const QString& name) {
        return [&w, name] { return w.find(name) != nullptr; };
    };
    const auto tab = [](int t) { return [t] { homeTabProvider().setTab(HomeTab::Tab(t)); }; };

    steps.push_back(
        w.open("tab_projects", tab(HomeTab::Projects), shows(QStringLiteral("projectsList"))));
    steps.push_back(w.scroll("scroll_projects", w.find(QStringLiteral("projectsList"))));
    steps.push_back(w.search("search_projects", QStringLiteral("projectsSearch"),
                             QStringLiteral("1"), QStringLiteral("projectsList")));
    // The first project's page (the list's first card) and its tasks tab.
    QQuickItem *projects = w.find(QStringLiteral("projectsScreen"));
    if (!projects) return steps;
    steps.push_back(w.open(
        "project_page",
        [&] { w.run(projects, QStringLiteral("openProject('%1')").arg(seededUuid(31 + 40))); },
        shows(QStringLiteral("projectDetailScreen"))));
    steps.push_back(w.open(
        "project_tasks_tab", [&] { w.set(QStringLiteral("projectDetailScreen"), "currentTab", 2); },
        shows(QStringLiteral("projectTaskList"))));
    steps.push_back(w.scroll("scroll_project_tasks", w.find(QStringLiteral("projectTaskList"))));
    w.back();

    tasksViewProvider().setView(TasksView::Today);
    steps.push_back(w.open("tab_tasks", tab(HomeTab::Tasks), shows(QStringLiteral("tasksToday"))));
    steps.push_back(w.scroll("scroll_tasks_today", w.find(QStringLiteral("tasksToday"))));
    steps.push_back(w.open(
        "view_board", [] { tasksViewProvider().setView(TasksView::Board); },
        shows(QStringLiteral("boardList0"))));
    for (int c = 0; c < 4; ++c) {
        const QString name = QStringLiteral("boardList%1").arg(c);
        steps.push_back(w.scroll("scroll_board_" + std::to_string(c), w.find(name)));
    }
    steps.push_back(w.open(
        "view_all", [] { tasksViewProvider().setView(TasksView::All); },
        shows(QStringLiteral("tasksAll"))));
    steps.push_back(w.scroll("scroll_tasks_all", w.find(QStringLiteral("tasksAll"))));
    steps.push_back(w.search("search_tasks", QStringLiteral("tasksSearch"),
                             QStringLiteral("Task 12"), QStringLiteral("tasksAll")));

    steps.push_back(
        w.open("tab_finance", tab(HomeTab::Finance), shows(QStringLiteral("financeList"))));
    const char *financeTabs[] = {"invoices", "incomes", "expenses"};
    for (int t = 0; t < 3; ++t) {
        const std::string name = financeTabs[t];
        if (t > 0)
            steps.push_back(w.open(
                "finance_" + name,
                [&w, t] { w.set(QStringLiteral("financeTabs"), "currentIndex", t); },
                [&w, t] { return financeList(w, t) != nullptr; }));
        steps.push_back(w.scroll("scroll_finance_" + name, financeList(w, t)));
        steps.push_back(w.search("search_finance_" + name, QStringLiteral("financeSearch"),
                                 QStringLiteral("1403-1"), QStringLiteral("financeList")));
    }
    steps.push_back(w.open(
        "finance_ledger", [&w] { w.set(QStringLiteral("financeTabs"), "currentIndex", 4); },
        shows(QStringLiteral("ledgerList"))));
    const auto [ledger, months] = w.scrollLedger();
    steps.push_back(ledger);
    steps.push_back(months);

    const struct {
        const char *name, *opener, *screen, *list, *search, *query;
    } pages[] = {
        {"calendar", "openCalendar", "calendarScreen", "calendarPanel", nullptr, nullptr},
        {"notes", "openNotes", "notesScreen", "notesList", "notesSearch", "Meeting 1"},
        {"reports", "openReports", "reportsScreen", "reportsList", nullptr, nullptr},
        // Every client's phone number holds a 1: "Client 1" matched them all.
        {"clients", "openClients", "clientsScreen", "clientsList", "clientsSearch", "Client 17"},
    };
    for (const auto& p : pages) {
        homeTabProvider().setTab(HomeTab::More);
        w.quiet();
        QQuickItem *opener = w.find(QString::fromLatin1(p.opener));
        if (!opener) {
            std::fprintf(stderr, "walk: no %s\n", p.opener);
            continue;
        }
        steps.push_back(w.open(
            std::string("page_") + p.name,
            [opener] { QMetaObject::invokeMethod(opener, "clicked"); },
            shows(QString::fromLatin1(p.screen))));
        steps.push_back(
            w.scroll(std::string("scroll_") + p.name, w.find(QString::fromLatin1(p.list))));
        if (p.search)
            steps.push_back(w.search(std::string("search_") + p.name, QString::fromLatin1(p.search),
                                     QString::fromLatin1(p.query), QString::fromLatin1(p.list)));
        w.back();
    }
    return steps;
}

// Prints each step's line, then "end" once the walk is over.
int runWalk(int argc, char **argv, const QString& dataDir, const QString& keychain) {
    QGuiApplication app(argc, argv);
    nameApp();
    // KORVALT_WALK_LANGUAGE: the language the app starts in (else its own, Persian).
    if (const QString language = qEnvironmentVariable("KORVALT_WALK_LANGUAGE"); !language.isEmpty())
        QSettings().setValue(QLatin1String(Localization::kSettingsKey), language);
    configureStore(dataDir, keychain);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Startup startup(&engine);
    QQuickWindow *window = nullptr;
    QObject::connect(&startup, &Startup::mounted, &app,
                     [&] { window = qobject_cast<QQuickWindow *>(startup.root()); });
    startup.start();
    const double deadline = monotonicMs() + 60'000;
    while (!window && monotonicMs() < deadline) QTest::qWait(20);
    if (!window) {
        std::fprintf(stderr, "walk: the app showed no window\n");
        return 1;
    }
    Walker w(window);
    const bool dashboard = w.frameShowing(0, [&] {
        return w.find(QStringLiteral("dashboardScreen")) != nullptr;
    }) >= 0;
    if (!dashboard) {
        std::fprintf(stderr, "walk: the app did not show its dashboard\n");
        return 1;
    }
    w.quiet();
    // KORVALT_WALK_BY_HAND leaves the walking to the user (with
    // KORVALT_WALK_STAY), so the first search of the session is theirs.
    const std::vector<Step> steps =
        qEnvironmentVariableIsSet("KORVALT_WALK_BY_HAND") ? std::vector<Step>{} : walk(w);
    // Left open for a while to be used by hand (KORVALT_WALK_STAY seconds).
    if (const int stay = qEnvironmentVariableIntValue("KORVALT_WALK_STAY"); stay > 0)
        QTest::qWait(stay * 1000);
    for (const Step& s : steps)
        std::printf("%s %.3f %.3f %.3f %.3f %.3f %d\n", s.name.c_str(), s.shown, s.settle, s.median,
                    s.p99, s.max, s.frames);
    std::printf("end\n");
    std::fflush(stdout);
    LocalStore::shutdownForTesting();
    return w.failed() ? 1 : 0;
}

// A benchmark's error alone leaves the program's exit status at 0: main()
// returns 1 after a failed walk, so the suite's smoke run fails with it.
bool walkFailed = false;

// One walk per round; its steps become counters (shown_ms, settle_ms,
// median_ms, p99_ms per step), and a table of them goes to stderr.
void BM_AppWalk(benchmark::State& state) {
    Seeded& store = seeded(int(state.range(0)));
    std::vector<Step> steps;
    for (auto _ : state) {
        const double start = monotonicMs();
        // A walk takes 1–5 minutes on a busy machine, a smoke run under one.
        const int limit = smoke() ? 240 : 900;
        const auto [text, exited] = runSelf(
            {"--walk", store.dir.path().toStdString(), keychainText(*store.keychain).toStdString()},
            limit + qEnvironmentVariableIntValue("KORVALT_WALK_STAY"));
        state.SetIterationTime((monotonicMs() - start) / 1e3);
        std::istringstream lines(text);
        steps.clear();
        bool ended = false;
        for (std::string line; std::getline(lines, line);) {
            if (line == "end") ended = true;
            Step s;
            char name[128] = {};
            if (std::sscanf(line.c_str(), "%127s %lf %lf %lf %lf %lf %d", name, &s.shown, &s.settle,
                            &s.median, &s.p99, &s.max, &s.frames) == 7) {
                s.name = name;
                steps.push_back(s);
            }
        }
        if (!exited || !ended) {
            state.SkipWithError("the walk failed or did not finish (its lines above say why)");
            walkFailed = true;
            break;
        }
    }
    std::fprintf(stderr, "%-28s %10s %10s %10s %10s %10s %7s\n", "step", "shown_ms", "settle_ms",
                 "median_ms", "p99_ms", "max_ms", "frames");
    for (const Step& s : steps) {
        std::fprintf(stderr, "%-28s %10.1f %10.1f %10.1f %10.1f %10.1f %7d\n", s.name.c_str(),
                     s.shown, s.settle, s.median, s.p99, s.max, s.frames);
        if (s.shown >= 0) state.counters[s.name + "_shown_ms"] = s.shown;
        if (s.settle >= 0) state.counters[s.name + "_settle_ms"] = s.settle;
        if (s.frames > 0) {
            state.counters[s.name + "_median_ms"] = s.median;
            state.counters[s.name + "_p99_ms"] = s.p99;
            state.counters[s.name + "_max_ms"] = s.max;
        }
    }
}

}  // namespace

BENCHMARK(BM_AppWalk)
    ->Arg(bench::scaled(50'000))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char **argv) {
    // KORVALT_WALK_ON_DISPLAY walks in a real window on $DISPLAY, to watch it.
    if (!qEnvironmentVariableIsSet("KORVALT_WALK_ON_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing answers here: the start-up sync fails at once, as offline.
    qputenv("KORVALT_API_URL", "http://127.0.0.1:9");
    if (argc == 4 && qstrcmp(argv[1], "--walk") == 0) {
        // The user's own settings (language, first-run flags) stay out of it.
        qputenv("XDG_CONFIG_HOME", QByteArray(argv[2]) + "/config");
        int appArgc = 1;
        return runWalk(appArgc, argv, QString::fromLocal8Bit(argv[2]),
                       QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = bench::runBenchmarks();
    return walkFailed ? 1 : status;
}
