// Every tab, pushed page and sheet of the app, opened on the seeded account in
// fa, en, tr and fr at four window sizes, from the smallest the app allows to
// a large screen: each sheet opened and closed, each page pushed and left.
// At one size per language (each language at another) every list is also
// scrolled to its end and back. Not one QML warning or error is printed on
// the way, and on every screen nothing is drawn wrong where a user would see
// it (ScreenInspector). KORVALT_SWEEP_LANGUAGE=<code> runs one language only,
// as each of the suite's four runs does. Every screen and sheet is also heard
// through the accessibility tree (AccessibilityWalk: every control named,
// nothing heard under an open sheet) and walked by Tab (TabWalk: only what
// is shown, inside an open sheet, round to its start, and Shift+Tab back
// the same way).
#include "app/root_view.h"
#include "core/accounts/finance_filter.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/update/update_checker.h"
#include "core/utils/device_clock.h"
#include "core/widgets/popup_registry.h"
#include "features/tasks/task_filter.h"
#include "support/accessibility_walk.h"
#include "support/fake_http_transport.h"
#include "support/qml_ui.h"
#include "support/quick_animations.h"
#include "support/screen_inspector.h"
#include "support/tab_walk.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace tst_screen_sweep {

namespace {

// Popups hang from the item that declares them, which a list's delegate may be:
// the window's own children do not hold those.
void collectPopups(QQuickItem *root, QList<QObject *>& out) {
    // A null root ends the recursion, so the window's content item can be passed without a check.
    if (!root) return;
    for (QObject *child : root->children()) {
        // A popup is a plain QObject, not a visual item, so it is found among children() and not
        // among childItems(). The contains() check matters because popups() has already filled the
        // list from the window's own object tree, and the same popup may turn up again here.
        if (child->inherits("QQuickPopup") && !out.contains(child)) out.append(child);
    }
    // The descent follows the visual tree, which reaches delegates and loaded items whose QObject
    // parent lies elsewhere.
    for (QQuickItem *child : root->childItems()) collectPopups(child, out);
}

void collectFlickables(QQuickItem *root, QList<QQuickItem *>& out) {
    // An item counts as visible in Qt Quick only when its ancestors are too, so a hidden tab or
    // page is cut off here with all its lists and none of them is scrolled out of sight.
    if (!root || !root->isVisible()) return;
    // The class is matched by name, which also takes in subclasses such as list views and needs no
    // private Qt header. An outer list lands in the result before the lists nested in it.
    if (root->inherits("QQuickFlickable")) out.append(root);
    for (QQuickItem *child : root->childItems()) collectFlickables(child, out);
}

}  // namespace

// One test function, run once per language and size, drives a whole app window through the sweep
// functions. These build on three helpers: reach() for what is shown in place, onPage() for pushed
// pages and sheet() for popups. Each helper opens its target, checks it and puts the app back as
// it found it, so steps can be nested and follow one another. A step that goes wrong does not stop
// the run: failed() collects it in m_problems, and the test gives its verdict on that list at the
// end.
class TestScreenSweep : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        AccessibilityWalk::activate();
        prepareViews();
        // Each screen is looked at once it stands still; how it slid in is
        // not under test here. A real window's render loop drives the
        // animations itself.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            m_animations = std::make_unique<QuickAnimations>(4);
    }
    // Qt Test calls this once after the last row, whereas cleanup() runs after each row, so the
    // shortened animations last for the whole run.
    void cleanupTestCase() { m_animations.reset(); }
    // Runs after each row, a failed one too. The lists are members and one test object serves all
    // rows, so without the clearing a row would report the findings of the row before it. m_where
    // and m_scrolls need no reset, as the test sets them first thing.
    void cleanup() {
        tearDownView();
        m_reached.clear();
        m_problems.clear();
    }

    void everyScreenAndSheetOpensWithoutAWarningDrawnAsItsRecordsSay_data();
    void everyScreenAndSheetOpensWithoutAWarningDrawnAsItsRecordsSay();

  private:
    void sweepDashboard();
    void sweepProjects();
    void sweepProjectPage(const Project& project);
    void sweepTasks();
    // A task moved from section to section of the today view, each header
    // looked at after each move.
    void sweepTaskMoves();
    void sweepFinance();
    void sweepMore();
    void sweepMorePages();
    void sweepLock();
    void sweepUpdate();
    // A filter card opened on its custom period, each of its date buttons
    // opening the date picker, then the filter cleared.
    void sweepFilterDates(const QString& card, const QString& customPeriod,
                          const QStringList& dateButtons);

    // One screen reached: shown is its item, waited for; its lists scrolled.
    bool reach(const QString& name, const std::function<QQuickItem *()>& shown);
    // A tab of the home shell.
    bool reachTab(int tab, const QString& screen);
    // A page pushed by open(), then everything on it, then back.
    void onPage(const QString& name, const std::function<void()>& open, const QString& screen,
                const std::function<void()>& onIt = {});
    // A sheet, dialog or menu opened by open(), shown as type; lists
    // scrolled, onIt run on it, then closed with Escape.
    void sheet(const QString& name, const std::function<void()>& open, const QString& type,
               const std::function<void()>& onIt = {});
    // Evaluates js with scope's file as its context and scope as `this`.
    void run(QObject *scope, const QString& js);
    // Presses a shown button (or tile) by object name, as the keyboard would.
    void press(const QString& objectName);
    // Each list under root scrolled to its end, looked at, and back.
    void scrollListsUnder(QQuickItem *root, const QString& step);
    // Warnings since the last step, charged to this one.
    void settle(const QString& step);
    // What is drawn wrong on the window as it stands, charged to this step.
    void inspect(const QString& step);
    // What a screen reader would miss or hear wrongly, and where the whole
    // sweep runs, what Tab and Shift+Tab do, on the screen as it stands.
    void listen(const QString& step);
    void walkByTab(const QString& step);
    // Records a finding without ending the test, giving lines such as "fa 420×700 | tasks:
    // tasksBoard: never shown". The language and size come from m_where, so that must be set
    // before the first step.
    void failed(const QString& step, const QString& why) {
        m_problems.append(m_where + QLatin1String(" | ") + step + QLatin1String(": ") + why);
    }
    void backToHome();

    // Gives the first match, or null when there is none, since value(0) on an empty pointer list
    // is null. That lets it serve directly as the condition in a wait.
    [[nodiscard]] QQuickItem *ofType(const QString& type) const {
        return allOfQmlType(m_window->contentItem(), type).value(0);
    }
    // Looked up afresh at each call. depth() and the waits use the result unchecked, so they may
    // be called only once showApp() has succeeded.
    [[nodiscard]] QQuickItem *navigator() const {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    // Number of pages on the navigator's stack: 1 is the home shell alone, and a page pushed from
    // it makes 2.
    [[nodiscard]] int depth() const { return navigator()->property("depth").toInt(); }
    // The picker's type follows the writing direction of the current language, so a step that
    // opens a date picker has to wait for this type and not for a fixed one.
    [[nodiscard]] static QString datePicker() {
        return rightToLeft() ? QStringLiteral("JalaliPickerSheet")
                             : QStringLiteral("DatePickerDialog");
    }
    [[nodiscard]] bool popupShown() const;
    [[nodiscard]] QList<QObject *> popups() const;
    void closeEveryPopup();

    // Stays null on a real windowing platform, where initTestCase() creates nothing.
    std::unique_ptr<QuickAnimations> m_animations;
    // Names of the steps that were shown, in the order they were reached. They are printed for the
    // reader and do not affect the verdict.
    QStringList m_reached;
    // Findings from all the helpers. The row passes only if this is still empty at the end.
    QStringList m_problems;
    QString m_where;  // language and size, for every finding
    // At one size per language every list is scrolled to its end and back.
    bool m_scrolls = true;
};

// Builds the rows as languages times sizes: 4 × 4 = 16 in a full run, and 4 when the environment
// variable picks one language.
void TestScreenSweep::everyScreenAndSheetOpensWithoutAWarningDrawnAsItsRecordsSay_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolls");
    // Each language scrolls its lists at one size, each at another.
    const QList<QSize> sizes{{420, 700}, {820, 600}, {1440, 900}, {2400, 1400}};
    // The order counts: a language's place in this list decides at which size its lists are
    // scrolled.
    const QStringList languages{QStringLiteral("fa"), QStringLiteral("en"), QStringLiteral("tr"),
                                QStringLiteral("fr")};
    const QString only = qEnvironmentVariable("KORVALT_SWEEP_LANGUAGE");
    // An unknown code fails loudly here. Otherwise the loop below would skip all the languages and
    // leave no rows to run.
    if (!only.isEmpty() && !languages.contains(only))
        QFAIL(qPrintable(QStringLiteral("KORVALT_SWEEP_LANGUAGE=%1 is none of %2")
                             .arg(only, languages.join(u' '))));
    // Other languages are skipped inside the loop and not removed from the list, so l keeps its
    // value and a run of one language scrolls at the same size as the full run does.
    for (qsizetype l = 0; l < languages.size(); ++l) {
        if (!only.isEmpty() && languages[l] != only) continue;
        for (qsizetype s = 0; s < sizes.size(); ++s) {
            const QSize size = sizes[s];
            // The last column is true where s equals l % 4: fa (0) scrolls at 420×700, en (1) at
            // 820×600, tr (2) at 1440×900 and fr (3) at 2400×1400. The modulo keeps the index in
            // range if there are ever more languages than sizes.
            QTest::addRow("%s %dx%d", qPrintable(languages[l]), size.width(), size.height())
                << languages[l] << size << (s == l % sizes.size());
        }
    }
}

void TestScreenSweep::everyScreenAndSheetOpensWithoutAWarningDrawnAsItsRecordsSay() {
    QFETCH(QString, language);
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);
    // Kept in a member because reach() and sheet() read it from deep inside nested steps.
    m_scrolls = scrolls;
    m_where = QStringLiteral("%1 %2×%3").arg(language).arg(size.width()).arg(size.height());
    useLanguage(language);
    givenSeededAccount(language);
    // QVERIFY leaves the function on failure, which is needed here: the steps below use the window
    // and its navigator without checking for them.
    QVERIFY(showApp(size));
    // Takes the warnings of start-up now, so that they are not charged to the dashboard.
    settle(QStringLiteral("start"));

    // The five tab sections and the lock section begin by going back to the home shell, so a
    // section cut short does not upset the next. The update section does not, and it replaces the
    // server's answers for the rest of the row, so it comes last.
    sweepDashboard();
    sweepProjects();
    sweepTasks();
    sweepFinance();
    sweepMore();
    sweepLock();
    sweepUpdate();

    // Printed past the warning collector, which keeps only warnings.
    std::printf("Reached in %s (%lld): %s\n", qPrintable(m_where), qlonglong(m_reached.size()),
                qPrintable(m_reached.join(QStringLiteral(", "))));
    // Each on a line of its own: the test's failure message is cut short.
    for (const QString& problem : m_problems) std::printf("%s\n", qPrintable(problem));
    // The one verdict on all the steps, given after the printing because QVERIFY2 returns at once
    // when it fails.
    QVERIFY2(m_problems.isEmpty(),
             qPrintable(QStringLiteral("%1 found, each printed above").arg(m_problems.size())));
}

void TestScreenSweep::sweepDashboard() {
    // When the tab never shows, reach() has already recorded why, so the section just ends. The
    // other tab sections do the same.
    if (!reachTab(HomeTab::Dashboard, QStringLiteral("dashboardScreen"))) return;
    sheet(
        QStringLiteral("reminder question"),
        [this] {
            // Not asked yet: the shell asks when its controller says it is due.
            LocalStore::setSetting(SettingsKeys::key(SettingsKeys::remindersPermissionAsked),
                                   QStringLiteral("false"));
            QObject *home = nullptr;
            for (QObject *o : item(QStringLiteral("homeShell"))->findChildren<QObject *>()) {
                if (o->inherits("HomeShellPresenter")) home = o;
            }
            // The presenter is found by class name among the shell's children, and questionDue is
            // invoked by name, so the question appears without waiting for it to fall due.
            if (home) {
                QMetaObject::invokeMethod(home, "questionDue");
                // Asked: the shell's own question, still waiting for the
                // shell to be uncovered, must not come again mid-sweep.
                RemindersEnabled::markPrompted();
            } else
                failed(QStringLiteral("reminder question"), QStringLiteral("no shell controller"));
        },
        QStringLiteral("ReminderPromptSheet"));
    sheet(
        QStringLiteral("task form (new)"), [this] { press(QStringLiteral("dashboardNewTask")); },
        QStringLiteral("TaskFormSheet"));
    sheet(
        QStringLiteral("timer project sheet"),
        [this] { press(QStringLiteral("dashboardStartTimer")); },
        QStringLiteral("TimerProjectSheet"));
    // A timer runs: starting another asks what to do with it first.
    const QString project = m_account.projects[0].uuid;
    // The question is asked by evaluating the app's own QML call with the dashboard as `this`. The
    // first project's uuid takes the place of %1, and null is passed as the last argument because
    // the dialog is dismissed anyway.
    sheet(
        QStringLiteral("running-timer dialog"),
        [this, project] {
            run(item(QStringLiteral("dashboardScreen")),
                QStringLiteral("TimerSheets.timerStarter().ask(this, '%1', '', null)")
                    .arg(project));
        },
        QStringLiteral("TimerRunningDialog"));
    // The inner sheet() runs while the stop sheet is still open. Its Escape must close the
    // question alone, and the Escape that the outer sheet() sends afterwards closes the stop
    // sheet.
    sheet(
        QStringLiteral("timer stop sheet"),
        [this] {
            run(item(QStringLiteral("dashboardScreen")),
                QStringLiteral("TimerSheets.showStopTimerSheet(this)"));
        },
        QStringLiteral("TimerStopSheet"),
        [this] {
            // A question asked over the sheet: walked and heard alone.
            sheet(
                QStringLiteral("discard question over the stop sheet"),
                [this] { press(QStringLiteral("stopSheetDiscard")); },
                QStringLiteral("ConfirmDialog"));
        });
    // The figure's tapped signal is sent by name. The reports page is also opened from the More
    // tab later, so the two ways in are told apart by the step's name.
    onPage(
        QStringLiteral("reports (from the hours figure)"),
        [this] { QMetaObject::invokeMethod(item(QStringLiteral("metricHours")), "tapped"); },
        QStringLiteral("reportsScreen"));
}

void TestScreenSweep::sweepProjects() {
    if (!reachTab(HomeTab::Projects, QStringLiteral("projectsScreen"))) return;
    const QString fixed = m_account.projects[0].uuid;
    sheet(
        QStringLiteral("project status sheet"),
        [this, fixed] {
            run(item(QStringLiteral("projectsScreen")),
                QStringLiteral("pickStatus('%1')").arg(fixed));
        },
        QStringLiteral("ProjectStatusSheet"));
    // The new-project form is left with Escape and never saved, so the list of projects is
    // unchanged for the steps that follow.
    onPage(
        QStringLiteral("project form (new)"), [this] { press(QStringLiteral("newProjectButton")); },
        QStringLiteral("projectFormScreen"),
        [this] {
            sheet(
                QStringLiteral("project templates sheet"),
                [this] {
                    run(item(QStringLiteral("projectFormScreen")),
                        QStringLiteral("pickTemplate()"));
                },
                QStringLiteral("ProjectTemplatesSheet"));
            sheet(
                QStringLiteral("client form sheet"),
                [this] {
                    run(item(QStringLiteral("projectFormScreen")), QStringLiteral("newClient()"));
                },
                QStringLiteral("ClientFormSheet"));
        });
    // Same screen as the new form, opened this time with a stored project's uuid from the list
    // that the step before returned to.
    onPage(
        QStringLiteral("project form (edit)"),
        [this, fixed] {
            run(item(QStringLiteral("projectsScreen")),
                QStringLiteral("ProjectSheets.openProjectForm(this, '%1')").arg(fixed));
        },
        QStringLiteral("projectFormScreen"));
    for (const Project& project : m_account.projects) sweepProjectPage(project);
}

void TestScreenSweep::sweepProjectPage(const Project& project) {
    static const char *const kinds[] = {"fixed", "hourly", "retainer"};
    // The budget type is used as an index, so the names above must stay in the order of its
    // values, with one entry for each value it can take.
    const QString kind = QString::fromLatin1(kinds[int(project.budgetType)]);
    onPage(
        QStringLiteral("project page (%1)").arg(kind),
        [this, &project] {
            run(item(QStringLiteral("projectsScreen")),
                QStringLiteral("openProject('%1')").arg(project.uuid));
        },
        QStringLiteral("projectDetailScreen"),
        [this, kind] {
            // Held for the whole step: the page stays on the stack until onPage() sends Escape
            // after this function returns.
            QQuickItem *page = item(QStringLiteral("projectDetailScreen"));
            static const char *const tabs[] = {"ProjectOverviewTab", "ProjectMilestonesTab",
                                               "ProjectTasksTab", "ProjectMoneyTab",
                                               "ProjectTimeTab"};
            for (int tab = 0; tab < 5; ++tab) {
                const QString type = QString::fromLatin1(tabs[tab]);
                // The tab is set through the page's property and not by pressing its tab button.
                // The number must match the place of the type in the table above.
                page->setProperty("currentTab", tab);
                // A tab that never showed is already recorded, and the sheets below are opened
                // from that tab, so the loop goes on to the next one.
                if (!reach(QStringLiteral("project page (%1) %2").arg(kind, type),
                           [this, type] { return ofType(type); }))
                    continue;
                // The sheets are opened on the fixed-price project alone. For the other kinds the
                // five tabs are looked at and nothing more.
                if (kind != QLatin1String("fixed")) continue;
                QQuickItem *shown = ofType(type);
                if (tab == 1)
                    sheet(
                        QStringLiteral("milestone sheet"),
                        [this, shown] { run(shown, QStringLiteral("showForm('')")); },
                        QStringLiteral("ProjectMilestoneSheet"));
                if (tab == 0) {
                    // The scope section is an item of its own inside the overview tab, and
                    // showForm is called on it, not on the tab. Checking here names the missing
                    // section in the report, where run() would name just the script.
                    QQuickItem *scope = ofType(QStringLiteral("ProjectScopeSection"));
                    if (!scope)
                        failed(QStringLiteral("scope section"), QStringLiteral("not shown"));
                    else
                        sheet(
                            QStringLiteral("scope change sheet"),
                            [this, scope] { run(scope, QStringLiteral("showForm('')")); },
                            QStringLiteral("ProjectScopeSheet"));
                }
                if (tab == 2)
                    sheet(
                        QStringLiteral("task form (in a project)"),
                        [this, shown] { run(shown, QStringLiteral("newTask()")); },
                        QStringLiteral("TaskFormSheet"));
                if (tab == 3)
                    sheet(
                        QStringLiteral("income form (in a project)"),
                        [this, shown] { run(shown, QStringLiteral("newIncome()")); },
                        QStringLiteral("IncomeFormSheet"));
                if (tab == 4)
                    sheet(
                        QStringLiteral("manual time sheet"),
                        [this, shown] { run(shown, QStringLiteral("addEntry()")); },
                        QStringLiteral("TimerManualSheet"));
            }
            // This sheet belongs to the page and not to a tab, so it is opened once, after the
            // loop.
            if (kind == QLatin1String("fixed"))
                sheet(
                    QStringLiteral("template naming sheet"),
                    [this] {
                        run(item(QStringLiteral("projectDetailScreen")),
                            QStringLiteral("ProjectSheets.saveProjectAsTemplate(this, "
                                           "projectUuid)"));
                    },
                    QStringLiteral("ProjectTemplateNamingSheet"));
            page->setProperty("currentTab", 0);
        });
}

void TestScreenSweep::sweepTasks() {
    if (!reachTab(HomeTab::Tasks, QStringLiteral("tasksScreen"))) return;
    static const char *const views[] = {"tasksToday", "tasksBoard", "tasksAll"};
    for (int view = 0; view < 3; ++view) {
        QQuickItem *views_ = item(QStringLiteral("tasksViewSwitch"));
        // Sends the switch's own signal with the index of the view, as a choice made on it would.
        // The index must match the order of the names in the table above.
        QMetaObject::invokeMethod(views_, "selected", Q_ARG(int, view));
        const QString name = QString::fromLatin1(views[view]);
        reach(QStringLiteral("tasks: ") + name, [this, name] { return item(name); });
    }
    // Ends with the today view open, also when it gives up early, whereas the loop above ends on
    // the full list. The tiles pressed by uuid below are therefore looked for in the today view.
    sweepTaskMoves();
    const TaskItem& task = m_account.tasks[0];
    sheet(
        QStringLiteral("task form (new, from the button)"),
        [this] { press(QStringLiteral("tasksFab")); }, QStringLiteral("TaskFormSheet"));
    sheet(
        QStringLiteral("task form (edit)"),
        [this, &task] { press(QStringLiteral("task-") + task.uuid); },
        QStringLiteral("TaskFormSheet"));
    const TaskItem& withImage = m_account.tasks[1];
    // This task must have a picture attached: the nested step presses an attachment tile and waits
    // for its preview.
    sheet(
        QStringLiteral("task form (with its files)"),
        [this, &withImage] { press(QStringLiteral("task-") + withImage.uuid); },
        QStringLiteral("TaskFormSheet"),
        [this] {
            // Each tab of the form, then the picture among its files.
            QObject *form =
                ofType(QStringLiteral("TaskFormSheet"))->property("formState").value<QObject *>();
            form->setProperty("overview", false);
            static const char *const tabs[] = {"task", "time", "extras"};
            for (int tab = 0; tab < 3; ++tab) {
                form->setProperty("selectedTab", tab);
                reach(QStringLiteral("task form tab ") + QLatin1String(tabs[tab]),
                      [this] { return item(QStringLiteral("taskFormBody")); });
            }
            // The loop above ends with the extras tab selected, and the attachment tile is pressed
            // there. The preview opens over the form, so Escape is sent twice: once for the
            // preview and once, by the outer sheet(), for the form.
            sheet(
                QStringLiteral("picture preview"),
                [this] { press(QStringLiteral("attachmentTile")); }, QStringLiteral("AppDialog"));
        });
    // Looked up after the form steps are over and then shared by the next two steps. That holds
    // because the delete question is dismissed with Escape, so the task and its tile are still
    // there for the status menu.
    QQuickItem *tile = item(QStringLiteral("task-") + task.uuid);
    sheet(
        QStringLiteral("task delete question"),
        [this, tile] { run(tile, QStringLiteral("askDelete(false)")); },
        QStringLiteral("ConfirmDialog"));
    // The menu's owner is searched for inside this one tile, since other tiles may carry the same
    // object name. If it is not found, run() records that it had nothing to run on.
    sheet(
        QStringLiteral("task status menu"),
        [this, tile] {
            run(findVisible(tile, QStringLiteral("statusMenu")), QStringLiteral("openMenu()"));
        },
        QStringLiteral("Menu"));
    sheet(
        QStringLiteral("task export sheet"), [this] { press(QStringLiteral("tasksExport")); },
        QStringLiteral("TaskExportSheet"));
    sheet(
        QStringLiteral("date picker"),
        [this] {
            run(item(QStringLiteral("tasksScreen")),
                QStringLiteral("Ui.pickDate(this, new Date(), null)"));
        },
        datePicker());
    sheet(
        QStringLiteral("month picker"),
        [this] {
            // The calendar flag and the year go together: in fa the script reads
            // Ui.pickYearMonth(this, true, 3, 1404, null), and in en it reads
            // Ui.pickYearMonth(this, false, 3, 2026, null).
            run(item(QStringLiteral("tasksScreen")),
                QStringLiteral("Ui.pickYearMonth(this, %1, 3, %2, null)")
                    .arg(rightToLeft() ? "true" : "false")
                    .arg(rightToLeft() ? 1404 : 2026));
        },
        QStringLiteral("YearMonthDialog"));
    sheet(
        QStringLiteral("time picker"),
        [this] {
            run(item(QStringLiteral("tasksScreen")),
                QStringLiteral("Ui.pickTime(this, 9, 30, null)"));
        },
        QStringLiteral("TimePickerDialog"));
    // The period's object name is built from the value of the enum, so the sweep still finds it if
    // the values are renumbered, as long as the QML builds the name the same way.
    sweepFilterDates(QStringLiteral("taskFilterBar"),
                     QStringLiteral("taskPeriod%1").arg(int(TaskPeriod::custom)),
                     {QStringLiteral("taskCustomStart"), QStringLiteral("taskCustomEnd")});
}

void TestScreenSweep::sweepTaskMoves() {
    tasksViewProvider().setView(TasksView::Today);
    if (!reach(QStringLiteral("tasks: today again"),
               [this] { return item(QStringLiteral("tasksToday")); }))
        return;
    // A new task without a date, then given today's date and a weekly
    // repeat, then ticked done from the keyboard: its next occurrence is
    // upcoming, itself done.
    TaskItem moving;
    // A fixed uuid makes the card's object name known in advance, so the same card can be found
    // again after each move.
    moving.uuid = QStringLiteral("00000000-0000-4000-8000-00000000a11d");
    moving.title = QStringLiteral("Moving task");
    moving.status = TaskStatus::todo;
    moving.createdAt = DeviceClock::now();
    tasksRepoProvider().save(moving);
    const QString card = QStringLiteral("task-") + moving.uuid;
    // Saving goes through the repository, not the form, so this wait also shows that the open view
    // picks up a record stored behind its back.
    reach(QStringLiteral("a task without a date"), [this, card] { return item(card); });
    // A minute ahead of the device clock, so the task is not overdue at the moment it is saved.
    moving.dueAt = DeviceClock::now().addSecs(60);
    moving.repeat = TaskRepeat::weekly;
    tasksRepoProvider().save(moving);
    // Lets the event loop run, so that the view has moved the card before it is looked at.
    QTest::qWait(50);
    inspect(QStringLiteral("the task given today and a weekly repeat"));
    // The card is looked up again after the move, because a list may build a new delegate for the
    // new section. findVisible() is called only when there is a card to search in.
    QQuickItem *tick = item(card) ? findVisible(item(card), QStringLiteral("taskDone")) : nullptr;
    if (!tick) {
        failed(QStringLiteral("moving task"), QStringLiteral("its done box is not shown"));
        return;
    }
    // Return goes to whichever item has focus, so the box is focused first and the key is then
    // sent to the window, as it would arrive from a keyboard.
    tick->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return);
    // Waits on the stored record and not on the screen. The first uuid must become done, which
    // tells the ticked task from its next occurrence. The lookup may give nothing, hence the test
    // of task before its status.
    if (!QTest::qWaitFor(
            [&] {
                const auto task = tasksRepoProvider().byUuid(moving.uuid);
                return task && task->status == TaskStatus::done;
            },
            3000))
        failed(QStringLiteral("moving task"), QStringLiteral("Return did not tick it done"));
    QTest::qWait(50);
    inspect(QStringLiteral("the task ticked done"));
    // inspect() looks at the drawing and does not take warnings, so those from the second save and
    // the tick are collected here.
    settle(QStringLiteral("moving task"));
}

void TestScreenSweep::sweepFilterDates(const QString& card, const QString& customPeriod,
                                       const QStringList& dateButtons) {
    QQuickItem *filter = item(card);
    if (!filter) {
        failed(card, QStringLiteral("not shown"));
        return;
    }
    // Opened first because press() finds only what is shown, and the period choices are on the
    // card. The custom period is pressed next, since its date buttons are what the loop below
    // looks for.
    filter->setProperty("expanded", true);
    press(customPeriod);
    QTest::qWait(50);
    inspect(card + QStringLiteral(" (custom period)"));
    // Each picker is closed with Escape by sheet(), so no date is chosen and the next button is
    // pressed on the same custom period.
    for (const QString& button : dateButtons) {
        sheet(
            card + QStringLiteral(" date (") + button + u')', [this, button] { press(button); },
            datePicker());
    }
    // Found again: the finance rows may have been rebuilt by the period.
    filter = item(card);
    if (!filter) {
        failed(card, QStringLiteral("gone with the custom period"));
        return;
    }
    // The filter is cleared so that the steps after this one find their records in an unfiltered
    // list.
    QMetaObject::invokeMethod(filter, "clear");
    filter->setProperty("expanded", false);
    settle(card + QStringLiteral(" (cleared)"));
}

void TestScreenSweep::sweepFinance() {
    if (!reachTab(HomeTab::Finance, QStringLiteral("financeScreen"))) return;
    // Kept for the whole function: it also sets the first page again at the very end.
    QQuickItem *tabs = item(QStringLiteral("financeTabs"));
    static const char *const pages[] = {"invoices", "incomes", "expenses", "summary", "ledger"};
    for (int page = 0; page < 5; ++page) {
        tabs->setProperty("currentIndex", page);
        const QString name = QStringLiteral("finance: ") + QString::fromLatin1(pages[page]);
        // Invoices, incomes and expenses share one list item, so seeing financeList proves nothing
        // by itself. On the way from page 0 to page 1 the list is already shown while subTab may
        // still be 0. The condition then gives null and the wait goes on until subTab is 1.
        if (!reach(name, [this, page] {
                QQuickItem *shown = page == 3   ? item(QStringLiteral("financeSummary"))
                                    : page == 4 ? item(QStringLiteral("ledgerTab"))
                                                : item(QStringLiteral("financeList"));
                return shown && item(QStringLiteral("financeScreen"))->property("subTab") == page
                           ? shown
                           : nullptr;
            }))
            continue;
        // The same round button opens a different form on each page: a pushed page for invoices, a
        // sheet for incomes, expenses and the ledger. On the summary nothing is pressed.
        if (page == 0)
            onPage(
                QStringLiteral("invoice form (new)"),
                [this] { press(QStringLiteral("financeFab")); },
                QStringLiteral("invoiceFormScreen"),
                [this] {
                    sheet(
                        QStringLiteral("invoice item sheet"),
                        [this] {
                            run(item(QStringLiteral("invoiceFormScreen")),
                                QStringLiteral("addItem()"));
                        },
                        QStringLiteral("InvoiceItemSheet"));
                });
        // The filter card is swept on the invoices page only, and cleared again before the loop
        // moves on.
        if (page == 0)
            sweepFilterDates(
                QStringLiteral("financeFilterBar"),
                QStringLiteral("periodChip%1").arg(int(FinancePeriod::custom)),
                {QStringLiteral("customStartButton"), QStringLiteral("customEndButton")});
        if (page == 1)
            sheet(
                QStringLiteral("income form (new)"),
                [this] { press(QStringLiteral("financeFab")); }, QStringLiteral("IncomeFormSheet"));
        if (page == 2)
            sheet(
                QStringLiteral("expense form (new)"),
                [this] { press(QStringLiteral("financeFab")); },
                QStringLiteral("ExpenseFormSheet"));
        if (page == 4) {
            sheet(
                QStringLiteral("ledger entry form (new)"),
                [this] { press(QStringLiteral("financeFab")); },
                QStringLiteral("LedgerEntryFormSheet"));
            // The first ledger entry must be one made by a rule, because the nested step presses
            // the button that leads to that rule.
            const LedgerEntry& rent = m_account.ledgerEntries[0];
            sheet(
                QStringLiteral("ledger entry form (a rule's)"),
                [this, &rent] {
                    run(item(QStringLiteral("ledgerTab")),
                        QStringLiteral("LedgerSheets.showLedgerEntryForm(this, "
                                       "{existing: '%1'})")
                            .arg(rent.uuid));
                },
                QStringLiteral("LedgerEntryFormSheet"),
                [this] {
                    // The entry hands over to its rule's form.
                    press(QStringLiteral("ledgerEntryEditRule"));
                    // The rule's form takes the place of the entry's. The outer sheet() then sends
                    // a single Escape and expects the count of open popups to be back where it
                    // began, so the entry's form must have closed itself in the hand-over.
                    reach(QStringLiteral("entry-to-rule hand-over"),
                          [this] { return ofType(QStringLiteral("LedgerRuleFormSheet")); });
                });
            sheet(
                QStringLiteral("ledger rules sheet"),
                [this] { press(QStringLiteral("ledgerRulesButton")); },
                QStringLiteral("LedgerRulesSheet"));
            sheet(
                QStringLiteral("ledger rule form (new)"),
                [this] {
                    run(item(QStringLiteral("ledgerTab")),
                        QStringLiteral("LedgerSheets.showLedgerRuleForm(this, '')"));
                },
                QStringLiteral("LedgerRuleFormSheet"));
            sheet(
                QStringLiteral("ledger export sheet"),
                [this] { press(QStringLiteral("ledgerExportButton")); },
                QStringLiteral("ExportFormatSheet"));
        }
    }
    const Invoice& paid = m_account.invoices[3];
    onPage(
        QStringLiteral("invoice form (edit)"),
        [this, &paid] {
            run(item(QStringLiteral("financeScreen")),
                QStringLiteral("FinanceSheets.openInvoiceForm(this, {invoice: '%1'})")
                    .arg(paid.uuid));
        },
        QStringLiteral("invoiceFormScreen"),
        [this, &paid] {
            // The page edits the stored invoice, not a new one.
            QQuickItem *page = item(QStringLiteral("invoiceFormScreen"));
            // New and stored invoices share one screen name, so reaching the screen does not tell
            // which is open. A missing page gives an empty string, which differs from the uuid and
            // is reported in the same way.
            const QString shown = page ? page->property("invoice").toString() : QString();
            if (shown != paid.uuid)
                failed(QStringLiteral("invoice form (edit)"),
                       QStringLiteral("shows invoice \"%1\", not the stored %2")
                           .arg(shown, paid.uuid));
        });
    // Runs on the finance screen again, after onPage() has popped the invoice form, and uses the
    // same stored invoice.
    sheet(
        QStringLiteral("surplus transfer sheet"),
        [this, &paid] {
            run(item(QStringLiteral("financeScreen")),
                QStringLiteral("FinanceSheets.showSurplusTransferSheet(this, '%1', 400000, null)")
                    .arg(paid.uuid));
        },
        QStringLiteral("SurplusTransferSheet"));
    tabs->setProperty("currentIndex", 0);
}

void TestScreenSweep::sweepMore() {
    if (!reachTab(HomeTab::More, QStringLiteral("settingsScreen"))) return;
    sheet(
        QStringLiteral("language sheet"), [this] { press(QStringLiteral("languageRow")); },
        QStringLiteral("OptionSheet"));
    sheet(
        QStringLiteral("about sheet"), [this] { press(QStringLiteral("aboutRow")); },
        QStringLiteral("AboutSheet"));
    // Dismissed with Escape, so the account stays signed in, as the rest of the sweep needs.
    sheet(
        QStringLiteral("sign-out question"), [this] { press(QStringLiteral("signOut")); },
        QStringLiteral("ConfirmDialog"));
    sheet(
        QStringLiteral("app lock sheet"), [this] { press(QStringLiteral("appLockRow")); },
        QStringLiteral("AppLockSettingsSheet"),
        [this] {
            // Turning the lock on asks for the PIN first; dismissed, the lock stays off.
            sheet(
                QStringLiteral("PIN sheet"),
                [this] {
                    // Sends the switch's signal with true, as turning it on by hand would.
                    // sweepLock() later turns the lock on by itself and does not rely on this
                    // step.
                    QMetaObject::invokeMethod(item(QStringLiteral("lockEnable")), "switched",
                                              Q_ARG(bool, true));
                },
                QStringLiteral("PinSheet"));
        });
    sweepMorePages();
}

// The pages are opened one after another from rows of the settings screen. Each onPage() must come
// back to that screen, or the next press() would not find its row.
void TestScreenSweep::sweepMorePages() {
    onPage(
        QStringLiteral("profile"), [this] { press(QStringLiteral("profileCard")); },
        QStringLiteral("profileScreen"),
        [this] {
            sheet(
                QStringLiteral("password sheet"),
                [this] { press(QStringLiteral("changePasswordButton")); },
                QStringLiteral("ProfilePasswordSheet"));
            sheet(
                QStringLiteral("two-factor sheet"),
                [this] {
                    QMetaObject::invokeMethod(item(QStringLiteral("twoFactorRow")),
                                              "switchRequested", Q_ARG(bool, true));
                },
                QStringLiteral("ProfileTwoFactorSheet"));
            // Only the question is looked at: Escape dismisses it, so the account is there for the
            // steps that follow.
            sheet(
                QStringLiteral("delete-account question"),
                [this] { press(QStringLiteral("deleteAccountButton")); },
                QStringLiteral("ConfirmDialog"));
        });
    const Client& sara = m_account.clients[0];
    onPage(
        QStringLiteral("clients"), [this] { press(QStringLiteral("openClients")); },
        QStringLiteral("clientsScreen"),
        [this, &sara] {
            sheet(
                QStringLiteral("client sheet"),
                [this, &sara] { press(QStringLiteral("client-") + sara.uuid); },
                QStringLiteral("ClientSheet"),
                [this] {
                    // The client's sheet hands over to its form.
                    press(QStringLiteral("clientEditButton"));
                    // As with a ledger entry and its rule, the client's sheet has to close itself
                    // here, because the outer step sends one Escape for both.
                    reach(QStringLiteral("client form (edit)"),
                          [this] { return ofType(QStringLiteral("ClientFormSheet")); });
                });
            sheet(
                QStringLiteral("client form (new)"),
                [this] { press(QStringLiteral("clientsFab")); }, QStringLiteral("ClientFormSheet"));
        });
    onPage(
        QStringLiteral("calendar"), [this] { press(QStringLiteral("openCalendar")); },
        QStringLiteral("calendarScreen"));
    const NoteItem& note = m_account.notes[0];
    onPage(
        QStringLiteral("notes"), [this] { press(QStringLiteral("openNotes")); },
        QStringLiteral("notesScreen"),
        [this, &note] {
            sheet(
                QStringLiteral("note editor (edit)"),
                [this, &note] { press(QStringLiteral("note-") + note.uuid); },
                QStringLiteral("NoteEditorSheet"));
            sheet(
                QStringLiteral("note editor (new)"), [this] { press(QStringLiteral("notesFab")); },
                QStringLiteral("NoteEditorSheet"));
        });
    onPage(
        QStringLiteral("reports"), [this] { press(QStringLiteral("openReports")); },
        QStringLiteral("reportsScreen"),
        [this] {
            sheet(
                QStringLiteral("work report sheet"),
                [this] { press(QStringLiteral("reportsPdf")); },
                QStringLiteral("WorkReportOptionsSheet"));
        });
    onPage(
        QStringLiteral("support"), [this] { press(QStringLiteral("openSupport")); },
        QStringLiteral("ticketsScreen"),
        [this] {
            sheet(
                QStringLiteral("new ticket sheet"), [this] { press(QStringLiteral("supportFab")); },
                QStringLiteral("NewTicketSheet"));
            // A page pushed from a page: home is depth 1, the tickets 2 and the thread 3. Each
            // onPage() notes the depth it started from, so the inner one goes back to 2 and the
            // outer one to 1.
            onPage(
                QStringLiteral("ticket thread"),
                [this] {
                    run(item(QStringLiteral("ticketsScreen")),
                        QStringLiteral("openThread(%1)").arg(SeededAccount::kTicket));
                },
                QStringLiteral("ticketThreadScreen"),
                [this] {
                    sheet(
                        QStringLiteral("ticket attachment dialog"),
                        [this] {
                            // The argument is wrapped in a QVariant because an untyped parameter
                            // of a QML function is a QVariant to the meta-object system, and a
                            // call with another type would not match it.
                            QMetaObject::invokeMethod(
                                item(QStringLiteral("ticketBubble0")), "openAttachment",
                                Q_ARG(QVariant, QVariant(SeededAccount::kTicketImage)));
                        },
                        QStringLiteral("TicketAttachmentDialog"));
                });
        });
}

void TestScreenSweep::sweepLock() {
    // Pages and popups are closed first, so that the lock engages over the bare home shell.
    backToHome();
    // The lock engages when the app comes back after long enough away.
    appLockProvider().enable(QStringLiteral("1234"));
    rootViewProvider().goToBackground();
    // Moves the test client's clock past the relock limit by 1000 ms, so nothing has to wait in
    // real time. It must happen between going to the background and coming back, since the time
    // away is what is measured.
    m_view->client().advance(AppLockController::kRelockAfterMs + 1000);
    rootViewProvider().returnFromBackground();
    if (reach(QStringLiteral("lock screen"),
              [this] { return item(QStringLiteral("lockScreen")); })) {
        // Dismissed with Escape, which must leave the lock in place for the PIN keys pressed next.
        sheet(
            QStringLiteral("forgotten-PIN question"),
            [this] { press(QStringLiteral("forgotPin")); }, QStringLiteral("ConfirmDialog"));
        // These keys spell the PIN the lock was enabled with above, so the two must be changed
        // together. No confirming key follows the fourth digit.
        for (const char *key : {"key1", "key2", "key3", "key4"}) press(QString::fromLatin1(key));
        // Both halves are needed: the controller may already be unlocked while the lock screen is
        // still on its way out.
        if (!QTest::qWaitFor(
                [this] {
                    return !appLockProvider().locked() && !item(QStringLiteral("lockScreen"));
                },
                3000))
            failed(QStringLiteral("lock screen"), QStringLiteral("the PIN did not unlock it"));
    }
    // Done even when the lock screen never showed, so that the lock does not stay on for the
    // update step.
    appLockProvider().disable();
    settle(QStringLiteral("lock screen (unlocked)"));
}

void TestScreenSweep::sweepUpdate() {
    // The server announces a newer version; the check asks again.
    FakeHttpTransport& server = m_view->client().fake();
    // The seeded handler is copied into the new one before it is replaced. All requests except the
    // one for the app's metadata are passed on to it, so the rest of the app still gets the seeded
    // answers.
    server.setHandler([seeded = server.handler()](const HttpRequest& request) {
        if (!request.url.path().endsWith(QLatin1String("/app/meta"))) return seeded(request);
        const Json meta{{"latest_version", "99.0.0"},
                        {"update_message", "Faster sync."},
                        {"links", {{"web", "https://example.com/download"}}}};
        return HttpResponse::reply(200, QByteArray::fromStdString(meta.dump()));
    });
    updateCheckerProvider().resetForTesting();
    sheet(
        QStringLiteral("update dialog"), [this] { updateCheckerProvider().start(m_window); },
        QStringLiteral("UpdateDialog"));
}

// Returns false only when the item does not appear within 3 seconds. Faults found on a shown
// screen are recorded but still give true, so callers go on to its sheets.
bool TestScreenSweep::reach(const QString& name, const std::function<QQuickItem *()>& shown) {
    if (!QTest::qWaitFor([&] { return shown() != nullptr; }, 3000)) {
        failed(name, QStringLiteral("never shown"));
        return false;
    }
    // The item exists, but its bindings and layout may still be catching up. The short pause lets
    // them finish before anything is judged.
    QTest::qWait(50);
    inspect(name);
    listen(name);
    if (m_scrolls) {
        // shown() is called again instead of keeping the first result, as the item may have been
        // rebuilt while it was walked. A null is harmless here: no lists are collected.
        scrollListsUnder(shown(), name);
        // Looked at a second time because scrolling away and back can destroy and rebuild
        // delegates, which may then be drawn differently.
        inspect(name + QStringLiteral(" (scrolled back)"));
    }
    m_reached.append(name);
    // Comes last, so that warnings caused by the inspection, the Tab walk and the scrolling are
    // charged to this screen as well.
    settle(name);
    return true;
}

bool TestScreenSweep::reachTab(int tab, const QString& screen) {
    // Goes home first, since a pushed page would cover the tab that is about to be chosen.
    backToHome();
    homeTabProvider().setTab(tab);
    return reach(QStringLiteral("tab ") + screen, [this, screen] { return item(screen); });
}

void TestScreenSweep::onPage(const QString& name, const std::function<void()>& open,
                             const QString& screen, const std::function<void()>& onIt) {
    // Noted before open(), and used for both waits: the page is in when the depth is above this,
    // and gone when the depth is equal to it again.
    const int before = depth();
    open();
    // The depth can change as soon as the push begins, while the navigator is busy until its
    // transition ends. Waiting for both keeps the checks and the later Escape out of the
    // transition.
    if (!QTest::qWaitFor(
            [&] { return depth() > before && !navigator()->property("busy").toBool(); }, 3000)) {
        failed(name, QStringLiteral("no page was pushed"));
        settle(name);
        return;
    }
    // onIt is skipped when the screen was not reached, but Escape is still sent, because a page
    // was pushed and has to be popped either way.
    if (reach(name, [this, screen] { return item(screen); }) && onIt) onIt();
    QTest::keyClick(m_window, Qt::Key_Escape);
    if (!QTest::qWaitFor(
            [&] { return depth() == before && !navigator()->property("busy").toBool(); }, 3000))
        failed(name, QStringLiteral("Escape did not go back"));
    settle(name + QStringLiteral(" (closing)"));
}

void TestScreenSweep::sheet(const QString& name, const std::function<void()>& open,
                            const QString& type, const std::function<void()>& onIt) {
    // Counted before opening, so nesting works: with one sheet already open this is 1, the inner
    // one raises the count to 2, and Escape must bring it back to 1 and not to 0.
    const int before = popupRegistryProvider().openCount();
    open();
    // QML may destroy a sheet when it closes. These pointers then turn null instead of dangling,
    // and the closing check below still reads dialog.
    QPointer<QQuickItem> shown;
    QPointer<QObject> dialog;
    // Sheets and the app's dialogs register once they are in; a menu or a
    // tile's own picture dialog only opens.
    const bool opened = QTest::qWaitFor(
        [&] {
            // Two searches, because the target may be an item in the window's visual tree or a
            // popup object, which is not an item. Only a visible popup is taken, as a closed one
            // of the same type may exist already.
            shown = ofType(type);
            if (!shown) {
                for (QObject *o : popups()) {
                    if (isOfQmlType(o, type) && o->property("visible").toBool()) dialog = o;
                }
            }
            const bool registered = popupRegistryProvider().openCount() > before ||
                                    (dialog && dialog->property("opened").toBool());
            return (shown || dialog) && registered && !popupShown();
        },
        3000);
    if (!opened) {
        failed(name, QStringLiteral("%1 never opened").arg(type));
        closeEveryPopup();
    } else {
        inspect(name);
        listen(name);
        // A popup object has no visual children of its own, so its contentItem is searched for
        // lists. One of the two pointers is set here, since opened requires it.
        if (m_scrolls)
            scrollListsUnder(
                shown ? shown.data() : dialog->property("contentItem").value<QQuickItem *>(), name);
        m_reached.append(name);
        // Warnings are taken before onIt runs, so that steps nested in it are charged with their
        // own only.
        settle(name);
        if (onIt) onIt();
        // Sent to the window and not to the sheet, so it works only if the sheet or something in
        // it holds the focus. That is why the failure message below names the focused item.
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (!QTest::qWaitFor(
                [&] {
                    // The count covers registered sheets. The visible check covers a menu or
                    // picture dialog that never registered, for which the count would be back at
                    // its old value from the start.
                    return popupRegistryProvider().openCount() == before && !popupShown() &&
                           !(dialog && dialog->property("visible").toBool());
                },
                3000)) {
            failed(name,
                   QStringLiteral("Escape did not close it (focus on %1)")
                       .arg(m_window->activeFocusItem() ? itemPath(m_window->activeFocusItem())
                                                        : QStringLiteral("nothing")));
            closeEveryPopup();
        }
    }
    // Also waited for after a failure, because closeEveryPopup() only starts the closing and the
    // next step compares counts and looks for popups again.
    if (!QTest::qWaitFor([this] { return !popupShown(); }, 2000))
        failed(name, QStringLiteral("a popup stayed on its way out"));
    settle(name + QStringLiteral(" (closing)"));
}

// Whether a popup is still on its way in or out.
bool TestScreenSweep::popupShown() const {
    const QList<QObject *> all = popups();
    // A Qt Quick popup is visible from the start of its enter transition to the end of its exit
    // one, but opened only while fully in. Visible without opened therefore means that it is
    // moving.
    return std::any_of(all.begin(), all.end(), [](QObject *o) {
        return o->property("visible").toBool() && !o->property("opened").toBool();
    });
}

QList<QObject *> TestScreenSweep::popups() const {
    QList<QObject *> all;
    // This covers popups owned anywhere in the window's object tree. The visual tree is searched
    // afterwards for the rest, without adding any twice.
    for (QObject *o : m_window->findChildren<QObject *>()) {
        if (o->inherits("QQuickPopup")) all.append(o);
    }
    collectPopups(m_window->contentItem(), all);
    return all;
}

// What a failed step left open, so that the next one starts clean.
void TestScreenSweep::closeEveryPopup() {
    // The registry goes first. The loop then closes what never registered, such as menus.
    popupRegistryProvider().closeAll();
    for (QObject *o : popups()) {
        // The lock layer is left alone: it must go by the PIN, and a failed step on the lock
        // screen would otherwise remove the very thing the next step tests.
        if (o->property("visible").toBool() && o->objectName() != QLatin1String("lockLayer"))
            QMetaObject::invokeMethod(o, "close");
    }
}

void TestScreenSweep::run(QObject *scope, const QString& js) {
    // Callers pass the result of a lookup straight in, so a missing item ends up here and is
    // recorded under the script that needed it.
    if (!scope) {
        failed(js, QStringLiteral("nothing to run it on"));
        return;
    }
    // The context is that of the QML file the object was created in, so its ids, functions and
    // imports can be used in the script. That is how names such as TimerSheets resolve.
    QQmlExpression call(qmlContext(scope), scope, js);
    call.evaluate();
    // An exception thrown by the script is held by the expression, so it is read here and recorded
    // with the script's text.
    if (call.hasError()) failed(js, call.error().toString());
}

void TestScreenSweep::press(const QString& objectName) {
    QQuickItem *target = item(objectName);
    if (!target) {
        failed(objectName, QStringLiteral("no such item shown"));
        return;
    }
    // Buttons click, tiles are tapped, the export pills are pressed.
    for (const char *signal : {"clicked", "tapped", "pressed"}) {
        // The name is looked up with an empty parameter list, so a signal of the same name that
        // takes arguments does not match. The order matters too: a Qt Quick Controls button has
        // both clicked and pressed, and clicked is the one that must be sent.
        const QByteArray signature = QByteArray(signal) + "()";
        if (target->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(target, signal);
            // Stops at the first match, so one press never triggers an item twice.
            return;
        }
    }
    failed(objectName, QStringLiteral("neither clicked, tapped nor pressed"));
}

void TestScreenSweep::scrollListsUnder(QQuickItem *root, const QString& step) {
    QList<QQuickItem *> flickables;
    collectFlickables(root, flickables);
    for (QQuickItem *list : flickables) {
        // Horizontal strips (the pages of a swipe view, tab rows) stay put.
        if (list->property("contentHeight").toReal() <= list->height() + 1) continue;
        if (list->inherits("QQuickListView") &&
            list->property("orientation").toInt() == Qt::Horizontal)
            continue;
        // Item views only estimate their contentHeight from the delegates built so far, so a
        // computed position could miss the real end. They are asked to go there themselves.
        if (list->inherits("QQuickItemView")) {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QTest::qWait(30);
            inspect(step + QStringLiteral(" (scrolled to the end)"));
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        } else {
            // The end of a plain flickable is origin plus content height minus its own height:
            // with origin 0, content 1500 and height 700, contentY becomes 800. The origin is kept
            // to return to the exact start.
            const qreal origin = list->property("originY").toReal();
            list->setProperty("contentY",
                              origin + list->property("contentHeight").toReal() - list->height());
            QTest::qWait(30);
            inspect(step + QStringLiteral(" (scrolled to the end)"));
            list->setProperty("contentY", origin);
        }
        QTest::qWait(30);
    }
}

void TestScreenSweep::inspect(const QString& step) {
    // A sheet on its way in is looked at once it stands still.
    if (!QTest::qWaitFor([this] { return !popupShown(); }, 2000))
        failed(step, QStringLiteral("a popup never stood still"));
    // Lets events already queued be handled, so that the window is judged in its current state.
    QCoreApplication::processEvents();
    // KORVALT_SWEEP_SHOTS=<folder> keeps a picture of each screen looked at.
    static const QString shots = qEnvironmentVariable("KORVALT_SWEEP_SHOTS");
    if (!shots.isEmpty()) {
        QString name = m_where + u' ' + step;
        // Runs of other characters become one hyphen, which keeps the name valid as a file name:
        // "fa 420×700 tasks: tasksToday" becomes "fa-420×700-tasks-tasksToday". A step looked at
        // twice under one name keeps the later picture.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9×]+")), QStringLiteral("-"));
        m_window->grabWindow().save(shots + u'/' + name + QStringLiteral(".png"));
    }
    // The inspector is built anew for each look, and is told the writing direction because the
    // layout is mirrored in a right-to-left language.
    for (const QString& finding : ScreenInspector(m_window, rightToLeft()).findings())
        failed(step, finding);
}

void TestScreenSweep::listen(const QString& step) {
    // Every screen and sheet is heard as the desktop bridge hears it.
    for (const QString& finding :
         AccessibilityWalk(m_window, AccessibilityWalk::Hearing::AsTheBridge).findings())
        failed(step, finding);
    // A tab's pages slide into place: what is walked is where it comes to rest.
    if (!AccessibilityWalk::topModalPopup(m_window)) QTest::qWait(300);
    walkByTab(step);
}

void TestScreenSweep::walkByTab(const QString& step) {
    TabWalk walk(m_window);
    walk.walk();
    for (const QString& finding : walk.findings()) failed(step, finding);
}

void TestScreenSweep::settle(const QString& step) {
    // Handles pending events first, so that warnings they cause are still charged to this step and
    // not to the next.
    QCoreApplication::processEvents();
    for (const QString& warning : takeWarnings()) failed(step, warning);
}

void TestScreenSweep::backToHome() {
    closeEveryPopup();
    // One Escape is expected to pop one page, so the loop repeats until the home shell alone is
    // left. If the depth does not drop within 2 seconds the loop is left, which keeps a page that
    // ignores Escape from hanging the run.
    while (depth() > 1) {
        const int before = depth();
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return depth() < before; }, 2000)) break;
    }
    // Setting a tab or engaging the lock comes right after this, so the last pop and any closing
    // popup must be over first.
    if (!QTest::qWaitFor(
            [this] { return !navigator()->property("busy").toBool() && !popupShown(); }, 2000))
        failed(QStringLiteral("home"), QStringLiteral("the app never settled"));
}

KORVALT_TEST_MAIN(TestScreenSweep)

}  // namespace tst_screen_sweep
#include "tst_screen_sweep.moc"
