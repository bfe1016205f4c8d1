/*
 * Drives the dashboard and the reports page in the running app and checks their layout at several
 * widths, where taps lead, the sync badge and the timer card. The app is signed in before each
 * test; a test that needs records or a running timer usually sets them up first and then mounts
 * the window, so the dashboard appears with them in place. Items are found by object name, and the
 * effect of a tap is read from the page that appears or from shared providers such as the home tab
 * and the timer. Those providers outlive a single step, so tests wait for them to settle before
 * going on.
 */
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "features/reports/report_calculator.h"
#include "support/finance_records.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalBlocker>
#include <QTest>

#include <memory>

namespace tst_dashboard_views {

namespace {

// One small working day with ids 1 to 6: two projects, an overdue invoice, a finished task, its
// time entry and a part payment. The tests rely on exactly two deadlines coming out of it, the
// invoice first and the website second, so another dated record here would shift their row
// indexes.
void givenADay() {
    // Read once, so all the dates below are offsets from the same moment and stay right on
    // whatever day the tests run.
    const QDateTime now = DeviceClock::now();
    Project site;
    site.uuid = uuidOf(1);
    site.title = QStringLiteral("Website");
    site.dueDate = now.addDays(2);
    projectsRepoProvider().save(site);
    Project retainer;
    retainer.uuid = uuidOf(2);
    retainer.title = QStringLiteral("Support");
    // A project of this type with a monthly fee is what gives the dashboard its retainer row.
    retainer.budgetType = BudgetType::retainer;
    retainer.monthlyFee = 4'000'000;
    projectsRepoProvider().save(retainer);
    Invoice invoice = testInvoice(3, 1'200'000, InvoiceStatus::sent, 0, 1);
    // A day late, so it sorts ahead of the website, which is due in two days.
    invoice.dueDate = now.addDays(-1);
    invoicesRepoProvider().save(invoice);
    TaskItem done;
    done.uuid = uuidOf(4);
    done.title = QStringLiteral("Home page layout");
    done.projectUuid = site.uuid;
    done.status = TaskStatus::done;
    done.createdAt = now.addDays(-3);
    done.doneAt = now.addSecs(-3600);
    tasksRepoProvider().save(done);
    // Linked to the finished task, whose title the reports page is expected to show. Counted from
    // 7200 seconds ago, 5400 seconds of work end 1800 seconds before now, so the entry does not
    // reach into the future.
    timeEntriesRepoProvider().save(
        {uuidOf(5), site.uuid, done.uuid, now.addSecs(-7200), 5400, QString(), true});
    // Half of the invoice's 1,200,000, so 600,000 is still owed and the invoice keeps its place
    // among the deadlines.
    PaymentRecord paid = testPayment(6, 3, 600'000, now.addSecs(-600));
    paid.note = QStringLiteral("First half");
    paymentRecordsRepoProvider().save(paid);
}

}  // namespace

// Qt Test runs init and cleanup around each data row as well as each test, so a row never sees the
// window of the row before it.
class TestDashboardViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void init() { givenSignedInApp(); }
    // The window pointer is cleared before the view is dropped, so it cannot be left dangling.
    // English is put back because some tests read a translation before they mount: timerCardLines
    // looks up its paused text that way and would otherwise get the language of the previous row.
    void cleanup() {
        m_window = nullptr;
        m_view.reset();
        useLanguage(QStringLiteral("en"));
    }

    void dashboardAndReports_data();
    void dashboardAndReports();
    void statsFollowTheWidth_data();
    void statsFollowTheWidth();
    void aRowOfStatsSharesOneHeight_data();
    void aRowOfStatsSharesOneHeight();
    void wideFromSevenHundred_data();
    void wideFromSevenHundred();
    void badgeCountsWaitingChanges_data();
    void badgeCountsWaitingChanges();
    void aPullDuringAHeldSyncWaitsForIt();
    void tapsReachTheirPlaces_data();
    void tapsReachTheirPlaces();
    void dashboardOpensItsPages_data();
    void dashboardOpensItsPages();
    void aGoneInvoicesRowPushesNothing();
    void timerTitleFitsBesideItsButton_data();
    void timerTitleFitsBesideItsButton();
    void timerCardLines_data();
    void timerCardLines();
    void timerCardPausesResumesAndStops();
    void aTimerStartsFromTheKeyboard_data();
    void aTimerStartsFromTheKeyboard();
    void aNarrowTimerCardKeepsItsButtonsInside_data();
    void aNarrowTimerCardKeepsItsButtonsInside();
    void reportsFiltersStayInViewAsTheyGrow();
    void theReportsExportStandsAtTheCardsEdge_data();
    void theReportsExportStandsAtTheCardsEdge();

  private:
    void mount(const QString& language, int width);
    void startTimer(const QString& projectUuid, bool paused);
    void shot(const QString& name);
};

// The language is set before the window is built, so the first texts drawn are already in it. The
// height is always 800; only the width varies between tests.
void TestDashboardViews::mount(const QString& language, int width) {
    useLanguage(language);
    QVERIFY(mountApp(QSize(width, 800), {.shown = QStringLiteral("dashboardScreen")}));
}

// Set KORVALT_SHOT_DIR to keep what the window showed.
void TestDashboardViews::shot(const QString& name) {
    const QString dir = qEnvironmentVariable("KORVALT_SHOT_DIR");
    // An ordinary run leaves here and does not pay for the wait below.
    if (dir.isEmpty()) return;
    QTest::qWait(200);
    // The directory must exist already, as saving an image does not create it.
    m_window->grabWindow().save(dir + u'/' + name + QStringLiteral(".png"));
}

void TestDashboardViews::dashboardAndReports_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestDashboardViews::dashboardAndReports() {
    QFETCH(QString, language);
    givenADay();
    mount(language, 1280);
    QQuickItem *root = m_window->contentItem();
    QTRY_VERIFY(findVisible(root, QStringLiteral("dashboardDeadlines")));
    QVERIFY(findVisible(root, QStringLiteral("dashboardRetainers")));
    QTRY_VERIFY(showsText(root, Localization::text("dashboard.due_soon")));
    const int pending = syncEngineProvider().pendingCount();
    // A sync may have emptied the queue by now, so the badge is only asked for when something is
    // waiting. The exact count has its own test, badgeCountsWaitingChanges, which holds the sync
    // back.
    if (pending > 0) {
        QQuickItem *badge = findVisible(root, QStringLiteral("dashboardSyncBadge"));
        QVERIFY(badge);
        QVERIFY(showsText(badge, Formats::number(pending)));
    }
    shot(QStringLiteral("dashboard-") + language);

    // The hours metric opens the reports page.
    clickItem(m_window, findVisible(root, QStringLiteral("metricHours")));
    QTRY_VERIFY(findVisible(root, QStringLiteral("reportsScreen")));
    QTRY_VERIFY(findVisible(root, QStringLiteral("reportsFilterCard")));
    // The title comes from the task behind givenADay's time entry, so seeing it proves that the
    // report has loaded its data, not just its frame.
    QTRY_VERIFY(showsText(root, QStringLiteral("Home page layout")));
    shot(QStringLiteral("reports-") + language);
}

void TestDashboardViews::statsFollowTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // The boundary itself is the presenter's (isWide); the shell's rail
    // takes part of the window.
    QTest::newRow("wide") << 1280 << 4;
    QTest::newRow("narrow") << 520 << 2;
}

void TestDashboardViews::statsFollowTheWidth() {
    QFETCH(int, width);
    QFETCH(int, columns);
    mount(QStringLiteral("en"), width);
    QQuickItem *stats = findVisible(m_window->contentItem(), QStringLiteral("dashboardStats"));
    QVERIFY(stats);
    // Waited for, since the column count follows from a layout that may still be settling after
    // the mount.
    QTRY_COMPARE(stats->property("columns").toInt(), columns);
}

void TestDashboardViews::aRowOfStatsSharesOneHeight_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // At 820 px "À rendre aujourd’hui" takes two lines beside one-line captions.
    for (const char *language : {"en", "fa", "tr", "fr"}) {
        // Four languages at two widths make eight rows: 820 is where a long caption wraps, and 520
        // is where the cards stand two to a row.
        QTest::addRow("%s 820", language) << QString::fromLatin1(language) << 820;
        QTest::addRow("%s 520", language) << QString::fromLatin1(language) << 520;
    }
}

// A caption that wraps makes its card taller; the other cards of its row
// grow with it rather than standing shorter beside it.
void TestDashboardViews::aRowOfStatsSharesOneHeight() {
    QFETCH(QString, language);
    QFETCH(int, width);
    mount(language, width);
    QQuickItem *root = m_window->contentItem();
    const QStringList names = {QStringLiteral("statDueToday"), QStringLiteral("statOverdue"),
                               QStringLiteral("statActive"), QStringLiteral("statUnpaid")};
    QList<QQuickItem *> cards;
    for (const QString& name : names) {
        QQuickItem *card = findVisible(root, name);
        QVERIFY2(card, qPrintable(name));
        cards.append(card);
    }
    // Until the first layout the heights are zero, and comparing them would pass without showing
    // anything.
    QTRY_VERIFY(cards.first()->height() > 0);
    // Cards beside one another overlap in height; those must match.
    for (QQuickItem *card : cards)
        for (QQuickItem *other : cards) {
            const qreal top = card->mapToScene({0, 0}).y();
            const qreal otherTop = other->mapToScene({0, 0}).y();
            // Tells rows apart by position instead of by column count. Say one card spans 0 to 80
            // and another starts at 92: since 92 is past 80 they are in different rows and are
            // skipped. A card compared with itself passes trivially.
            if (otherTop >= top + card->height() || top >= otherTop + other->height()) continue;
            // Tops must agree as well as heights, or cards of one height could still stand
            // unevenly. Half a pixel is allowed for fractional layout.
            QVERIFY2(qAbs(card->height() - other->height()) < 0.5 && qAbs(top - otherTop) < 0.5,
                     qPrintable(QStringLiteral("%1 is %2 high at %3 beside %4, %5 high at %6")
                                    .arg(card->objectName())
                                    .arg(card->height())
                                    .arg(top)
                                    .arg(other->objectName())
                                    .arg(other->height())
                                    .arg(otherTop)));
        }
}

void TestDashboardViews::timerTitleFitsBesideItsButton_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // True means that the title may not be cut. False only permits it: the tooltip is then checked
    // if the title is in fact cut.
    QTest::addColumn<bool>("whole");
    // At 820 px the Turkish title ran under its long "Zamanlayıcıyı başlat"
    // button, and later read "Zamanla…" beside it.
    for (const char *language : {"en", "fa", "tr", "fr"}) {
        QTest::addRow("%s 820", language) << QString::fromLatin1(language) << 820 << true;
        QTest::addRow("%s 2400", language) << QString::fromLatin1(language) << 2400 << true;
    }
    // Narrower still, it is cut short and shows itself whole in its tooltip.
    QTest::addRow("tr 700") << QStringLiteral("tr") << 700 << false;
}

void TestDashboardViews::timerTitleFitsBesideItsButton() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(bool, whole);
    mount(language, width);
    QQuickItem *title = findVisible(m_window->contentItem(), QStringLiteral("dashboardTimerTitle"));
    QVERIFY(title);
    QTRY_VERIFY(title->width() > 0);
    // Compares the width of the drawn text with that of its box, as a Text item can paint past its
    // own edge and run under the button.
    QVERIFY2(title->property("contentWidth").toReal() <= title->width() + 0.5,
             qPrintable(QStringLiteral("%1 wide text in %2")
                            .arg(title->property("contentWidth").toReal())
                            .arg(title->width())));
    // It shrank to 10 px before: it stays as large as body text, and one cut
    // short shows itself whole when the pointer rests on it.
    QVERIFY2(
        title->property("fontInfo").value<QJSValue>().property("pixelSize").toInt() >=
            appThemeProvider().bodyMedium().pixelSize(),
        qPrintable(title->property("fontInfo").value<QJSValue>().property("pixelSize").toString()));
    if (whole)
        QVERIFY2(!title->property("truncated").toBool(),
                 qPrintable(title->property("text").toString()));
    // A title shown in full leaves nothing for the tooltip to add, so the test ends here.
    if (!title->property("truncated").toBool()) return;
    const QString full = Localization::text("timer.title");
    QTest::mouseMove(m_window,
                     title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
    // The search is repeated until the tooltip has appeared. It looks only inside popups, because
    // a shortened Text still holds its full string in its text property and could match by itself.
    QTRY_VERIFY([&] {
        for (QQuickItem *popup :
             allOfQmlType(m_window->contentItem(), QStringLiteral("QQuickPopupItem")))
            if (showsText(popup, full)) return true;
        return false;
    }());
}

// Starting and pausing are tasks, so each is waited for: the pause must find a timer already
// started, and the dashboard must find the final state. The uuid may belong to no project, which
// timerCardLines makes use of.
void TestDashboardViews::startTimer(const QString& projectUuid, bool paused) {
    waitForTask(timerProvider().start(projectUuid, std::nullopt));
    if (paused) waitForTask(timerProvider().pause());
}

void TestDashboardViews::wideFromSevenHundred_data() {
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("columns");
    // The two widths sit on either side of the limit, so a comparison that is off by one pixel
    // fails one of the rows.
    QTest::newRow("700 is wide") << 700 << 4;
    QTest::newRow("699 is narrow") << 699 << 2;
}

// The window is sized until the screen itself (beside the shell's rail or
// over its bar) gets exactly the width.
void TestDashboardViews::wideFromSevenHundred() {
    QFETCH(int, screenWidth);
    QFETCH(int, columns);
    mount(QStringLiteral("en"), 1280);
    QQuickItem *screen = findVisible(m_window->contentItem(), QStringLiteral("dashboardScreen"));
    QVERIFY(screen);
    int width = 1280;
    // Corrects the window by what the screen still lacks. If a 1280 window gave the screen 1200,
    // the next width would be 1280 + 700 - 1200 = 780. The shell may take a different share at the
    // new size, so it tries up to six times.
    for (int attempt = 0; attempt < 6 && qRound(screen->width()) != screenWidth; ++attempt) {
        width += screenWidth - qRound(screen->width());
        m_window->resize(width, 800);
        QTest::qWait(50);
    }
    // Fails here if the width was never reached, so the column check cannot pass at some other
    // width.
    QCOMPARE(qRound(screen->width()), screenWidth);
    QQuickItem *stats = findVisible(m_window->contentItem(), QStringLiteral("dashboardStats"));
    QVERIFY(stats);
    QTRY_COMPARE(stats->property("columns").toInt(), columns);
}

void TestDashboardViews::badgeCountsWaitingChanges_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("badge");
    // The badge is written in the digits of the language, so the same three changes read
    // differently in each row.
    QTest::newRow("en") << "en"
                        << "3";
    QTest::newRow("fa") << "fa"
                        << "۳";
}

void TestDashboardViews::badgeCountsWaitingChanges() {
    QFETCH(QString, language);
    QFETCH(QString, badge);
    // With ten minutes of debounce the saves below are not sent off during the test, and the count
    // stays at three.
    syncEngineProvider().setTimings({.debounce = std::chrono::minutes(10)});
    for (int n = 1; n <= 3; ++n) {
        Project p;
        p.uuid = uuidOf(n);
        p.title = QStringLiteral("P%1").arg(n);
        projectsRepoProvider().save(p);
    }
    QTRY_COMPARE(syncEngineProvider().pendingCount(), 3);
    mount(language, 1280);
    QQuickItem *root = m_window->contentItem();
    QQuickItem *badgeItem = findVisible(root, QStringLiteral("dashboardSyncBadge"));
    QVERIFY(badgeItem);
    QTRY_VERIFY(showsText(badgeItem, badge));
    QQuickItem *line = findVisible(root, QStringLiteral("dashboardSyncLine"));
    QVERIFY(line);
    // The count goes into the sentence as text already in the language's digits, so the line and
    // the badge must agree on how they write it.
    QCOMPARE(line->property("text").toString(),
             Localization::text("dashboard.pending_changes", {{QStringLiteral("count"), badge}}));
    QCOMPARE(line->property("color").value<QColor>(), QColor(QStringLiteral("#B45309")));
}

// A pull while a sync runs waits for that sync's outcome instead of
// calling it a failure, and keeps its indicator meanwhile.
void TestDashboardViews::aPullDuringAHeldSyncWaitsForIt() {
    // Keeps a delayed sync from starting on its own between the steps and confusing which one is
    // being held.
    syncEngineProvider().setTimings({.debounce = std::chrono::minutes(10)});
    // A plain success: nothing to pull, nothing more to fetch and nothing rejected.
    const Json reply{{"pull", Json::object()},
                     {"next_cursor_ms", 10},
                     {"server_ms", 1'000},
                     {"has_more", false},
                     {"size_rejected", Json::array()}};
    FakeHttpTransport& fake = m_view->client().fake();
    const QByteArray body = QByteArray::fromStdString(reply.dump());
    // The handler stays with the fake after this function has returned, so it captures the body by
    // value. Requests other than the sync get an empty object, which lets the rest of the app
    // load.
    fake.setHandler([body](const HttpRequest& request) {
        if (request.url.path().endsWith(QLatin1String("/sync")))
            return HttpResponse::reply(200, body);
        return HttpResponse::reply(200, "{}");
    });
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    // Mounting may have started a sync of its own. It has to finish before the hold, so that the
    // one held below is the one requested here.
    QTRY_VERIFY(!syncEngineProvider().syncing());
    fake.hold(QStringLiteral("/sync"));
    syncEngineProvider().requestSync();
    // One waiting request proves that the sync is under way and stuck before the pull begins.
    QTRY_COMPARE(fake.waiting(), 1);
    QQuickItem *list = findVisible(root, QStringLiteral("dashboardList"));
    QVERIFY(list);
    // Emits the list's signal directly, which does the same as a pull without depending on a drag
    // gesture.
    QVERIFY(QMetaObject::invokeMethod(list, "refreshRequested"));
    const QString done = Localization::text("dashboard.sync_done");
    const QString failed = Localization::text("dashboard.sync_failed");
    // The absence of a message cannot be waited for, so the test gives a wrong one three seconds
    // to show up.
    QTest::qWait(3000);
    QVERIFY(list->property("refreshing").toBool());
    QVERIFY(!showsText(root, failed));
    QVERIFY(!showsText(root, done));
    fake.release();
    // Releasing the held request completes the sync with the success above, and only then may the
    // pull report its outcome and drop its indicator.
    QTRY_VERIFY(showsText(root, done));
    QVERIFY(!showsText(root, failed));
    QTRY_VERIFY(!list->property("refreshing").toBool());
}

void TestDashboardViews::tapsReachTheirPlaces_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("homeTab");     // -1: the tab stays
    QTest::addColumn<int>("financeTab");  // -1: not the finance screen
    QTest::newRow("due today") << "statDueToday" << int(HomeTab::Tasks) << -1;
    QTest::newRow("overdue") << "statOverdue" << int(HomeTab::Tasks) << -1;
    QTest::newRow("active projects") << "statActive" << int(HomeTab::Projects) << -1;
    QTest::newRow("unpaid") << "statUnpaid" << int(HomeTab::Finance) << int(FinanceTab::Summary);
    QTest::newRow("income") << "metricIncome" << int(HomeTab::Finance) << int(FinanceTab::Incomes);
}

void TestDashboardViews::tapsReachTheirPlaces() {
    QFETCH(QString, item);
    QFETCH(int, homeTab);
    QFETCH(int, financeTab);
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    // Checked first, since a tab that was already the expected one would make the tap look as if
    // it had worked.
    QCOMPARE(homeTabProvider().tab(), int(HomeTab::Dashboard));
    clickItem(m_window, findVisible(root, item));
    QTRY_COMPARE(homeTabProvider().tab(), homeTab);
    // The rows with -1 are finished here. For the others the right tab is not enough: "unpaid"
    // must land on the summary and "income" on the incomes.
    if (financeTab >= 0) {
        QQuickItem *finance = findAny(root, QStringLiteral("financeScreen"));
        QVERIFY(finance);
        QTRY_COMPARE(finance->property("subTab").toInt(), financeTab);
    }
}

void TestDashboardViews::dashboardOpensItsPages_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");
    // The name of the property to read from the opened page, which must hold the uuid in the next
    // column. This shows that the page opened for the tapped record and not merely that it opened.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("uuid");
    // The overdue invoice comes first, then the project due in two days.
    QTest::newRow("invoice deadline") << "dashboardDeadlineTile" << 0 << "invoiceFormScreen"
                                      << "invoice" << uuidOf(3);
    QTest::newRow("project deadline") << "dashboardDeadlineTile" << 1 << "projectDetailScreen"
                                      << "projectUuid" << uuidOf(1);
    // A new invoice for the retainer's project.
    QTest::newRow("retainer") << "dashboardRetainerRow" << 0 << "invoiceFormScreen"
                              << "presetProjectUuid" << uuidOf(2);
}

void TestDashboardViews::dashboardOpensItsPages() {
    QFETCH(QString, row);
    QFETCH(int, index);
    QFETCH(QString, page);
    QFETCH(QString, property);
    QFETCH(QString, uuid);
    givenADay();
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    // Both tiles must be there before one is picked by index, or index 1 could be missing or point
    // to another row.
    QTRY_COMPARE(allVisible(root, QStringLiteral("dashboardDeadlineTile")).size(), 2);
    clickItem(m_window, allVisible(root, row).value(index));
    QQuickItem *opened = nullptr;
    // The assignment inside the check keeps the item from the attempt that succeeded, so it need
    // not be looked up again.
    QTRY_VERIFY((opened = findVisible(root, page)));
    QCOMPARE(opened->property(qPrintable(property)).toString(), uuid);
    // The invoice form serves two rows. Reached from a retainer it must carry the project but no
    // invoice, which means a new one is being made rather than an old one edited.
    if (page == QLatin1String("invoiceFormScreen") && property != QLatin1String("invoice"))
        QCOMPARE(opened->property("invoice").toString(), QString());
}

// Deleted before the dashboard heard of it: the row is still there, and
// tapping it opens nothing.
void TestDashboardViews::aGoneInvoicesRowPushesNothing() {
    givenADay();
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    QTRY_COMPARE(allVisible(root, QStringLiteral("dashboardDeadlineTile")).size(), 2);
    {
        // Blocks the repository's signals so that the dashboard does not hear of the removal and
        // keeps its outdated row. The braces end the block before the click, so signals flow again
        // by then.
        const QSignalBlocker quiet(&invoicesRepoProvider());
        invoicesRepoProvider().remove(uuidOf(3));
    }
    clickItem(m_window, allVisible(root, QStringLiteral("dashboardDeadlineTile")).at(0));
    // Nothing should happen, so there is no event to wait for; the pause gives an unwanted page
    // the time to appear.
    QTest::qWait(300);
    QVERIFY(!findVisible(root, QStringLiteral("invoiceFormScreen")));
    QVERIFY(findVisible(root, QStringLiteral("dashboardScreen")));
}

void TestDashboardViews::timerCardLines_data() {
    QTest::addColumn<bool>("projectExists");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("expected");  // "%p": paused text
    QTest::newRow("running") << true << false << "Website";
    QTest::newRow("paused") << true << true << "Website · %p";
    QTest::newRow("running, project gone") << false << false << "";
    QTest::newRow("paused, project gone") << false << true << "%p";
}

void TestDashboardViews::timerCardLines() {
    QFETCH(bool, projectExists);
    QFETCH(bool, paused);
    QFETCH(QString, expected);
    // The data table holds a placeholder because its rows are written without the translation; it
    // is filled in here, while English is still the language.
    expected.replace(QStringLiteral("%p"), Localization::text("timer.paused"));
    // Without these records uuid 1 belongs to no project, which is the "project gone" case: a
    // running timer then has an empty line, and a paused one shows only the paused text, without a
    // separator.
    if (projectExists) givenADay();
    startTimer(uuidOf(1), paused);
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    QQuickItem *sub = nullptr;
    QTRY_VERIFY((sub = findVisible(root, QStringLiteral("dashboardTimerSub"))));
    QCOMPARE(sub->property("text").toString(), expected);
    // A paused timer is still a timer, so the start button must be gone in all four rows.
    QVERIFY(!findVisible(root, QStringLiteral("dashboardTimerStart")));
    // The clock: one cell per character of the timer's clock text.
    m_view->client().advance(65'000);
    // Moves the test's clock by 65 seconds and then sends the tick by hand, so the display updates
    // without any real waiting.
    timerTickProvider().beatForTesting();
    QQuickItem *clock = findVisible(root, QStringLiteral("dashboardClock"));
    QVERIFY(clock);
    const QString text = Formats::clock(timerProvider().elapsedSeconds());
    QTRY_VERIFY(showsText(clock, text.left(1)));
    QString shown;
    // Joins the visible cells in child order to get back the text a user would read; hidden
    // children are passed over.
    for (QQuickItem *cell : clock->childItems())
        if (cell->isVisible()) shown += cell->property("text").toString();
    // The pause came before the clock was moved, so a paused timer still stands at zero, while a
    // running one has counted 65 seconds, a minute and five.
    QCOMPARE(shown, paused ? Formats::clock(0) : Formats::clock(65));
}

// At 820 px the clock shrinks to leave its buttons room inside the card.
void TestDashboardViews::aNarrowTimerCardKeepsItsButtonsInside_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestDashboardViews::aNarrowTimerCardKeepsItsButtonsInside() {
    QFETCH(QString, language);
    givenADay();
    startTimer(uuidOf(1), false);
    mount(language, 820);
    QQuickItem *root = m_window->contentItem();
    QQuickItem *stop = nullptr;
    // The labelled stop button, or its icon alone where the card is narrow.
    QTRY_VERIFY((stop = findVisible(root, QStringLiteral("dashboardTimerStop"))) ||
                (stop = findVisible(root, QStringLiteral("dashboardTimerStopIcon"))));
    QQuickItem *card = findVisible(root, QStringLiteral("dashboardTimerCard"));
    QQuickItem *clock = findVisible(root, QStringLiteral("dashboardClock"));
    QVERIFY(card && clock);
    // The clock keeps most of its 28 px height: the buttons give way first.
    const qreal drawn = clock->mapRectToScene(clock->boundingRect()).height();
    // The mapped rectangle includes any scaling, while height() does not. At 28 px high, at least
    // 21 px must really be drawn.
    QVERIFY2(drawn >= 0.75 * clock->height(), qPrintable(QString::number(drawn)));
    const QRectF cardBox = card->mapRectToScene(card->boundingRect());
    for (QQuickItem *item : {stop, clock}) {
        const QRectF box = item->mapRectToScene(item->boundingRect());
        // No tolerance here: the whole box has to lie within the card, top and bottom included,
        // for both the stop button and the clock.
        QVERIFY2(cardBox.contains(box), qPrintable(QStringLiteral("%1 in %2, %3 in %4")
                                                       .arg(box.left())
                                                       .arg(cardBox.left())
                                                       .arg(box.right())
                                                       .arg(cardBox.right())));
    }
}

void TestDashboardViews::timerCardPausesResumesAndStops() {
    givenADay();
    startTimer(uuidOf(1), false);
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    // The same item is clicked to pause and again to resume, so the card has to keep this button
    // alive when its state changes.
    QQuickItem *toggle = nullptr;
    QTRY_VERIFY((toggle = findVisible(root, QStringLiteral("dashboardTimerToggle"))));
    clickItem(m_window, toggle);
    QTRY_VERIFY(!timerProvider().running());
    // Not running but still present is what sets a pause apart from a stop.
    QVERIFY(timerProvider().hasTimer());
    clickItem(m_window, toggle);
    QTRY_VERIFY(timerProvider().running());
    clickItem(m_window, findVisible(root, QStringLiteral("dashboardTimerStop")));
    QTRY_VERIFY(findVisible(root, QStringLiteral("timerStopSheet")));
    // The sheet decides; the stop button alone keeps the timer.
    QVERIFY(timerProvider().hasTimer());
}

void TestDashboardViews::aTimerStartsFromTheKeyboard_data() {
    languageRows();
}

// Tab reaches the project rows of the start sheet, each with its focus ring,
// and Enter starts the timer on the focused one.
void TestDashboardViews::aTimerStartsFromTheKeyboard() {
    QFETCH(QString, language);
    givenADay();
    mount(language, 1280);
    QQuickItem *root = m_window->contentItem();
    clickItem(m_window, findVisible(root, QStringLiteral("dashboardStartTimer")));
    // The Tab presses must go to the start sheet, so it has to be open before the first one.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QQuickItem *row = nullptr;
    // Stops at the first project row that takes the focus. The limit of six leaves room for other
    // controls ahead of the rows and still ends the loop if none is ever reached.
    for (int i = 0; i < 6 && !row; ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *focused = m_window->activeFocusItem();
        if (focused && focused->objectName().startsWith(QLatin1String("timerProject")))
            row = focused;
    }
    QVERIFY2(row, "Tab never reaches a project row");
    // True only when the focus came from the keyboard, which is what the ring is drawn for; a
    // focus given by a click would not count.
    QVERIFY(row->property("visualFocus").toBool());
    // Read before Enter is pressed, because the sheet and its rows may be gone once the timer has
    // started.
    const QString project =
        row->property("modelData").toMap().value(QStringLiteral("value")).toString();
    // An empty value would let the last comparison pass for a timer without a project.
    QVERIFY(!project.isEmpty());
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(timerProvider().running());
    QCOMPARE(timerProvider().projectUuid(), project);
}

// Choosing a custom period adds the date row to the filter card above the
// list: the card's top (the period caption) stays in view.
void TestDashboardViews::reportsFiltersStayInViewAsTheyGrow() {
    givenADay();
    mount(QStringLiteral("en"), 1280);
    QQuickItem *root = m_window->contentItem();
    clickItem(m_window, findVisible(root, QStringLiteral("metricHours")));
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = findVisible(root, QStringLiteral("reportsList"))));
    QQuickItem *card = findVisible(list, QStringLiteral("reportsFilterCard"));
    QVERIFY(card);
    QTRY_VERIFY(card->mapToItem(list, QPointF(0, 0)).y() >= 0);
    // Kept for comparison: the check further down only means something once the card has really
    // grown.
    const qreal before = card->height();
    // Picks the custom period by calling the control directly, so the test does not depend on how
    // its choices are laid out.
    QVERIFY(QMetaObject::invokeMethod(findVisible(list, QStringLiteral("reportsPeriod")),
                                      "selected", Q_ARG(int, int(ReportPeriod::custom))));
    QTRY_VERIFY(card->height() > before);
    QTRY_VERIFY(findVisible(list, QStringLiteral("reportsFrom")));
    QTest::qWait(100);
    // The position is measured from the list's top edge, so a negative value means the caption has
    // scrolled out. If a card grew by 60 px and the list kept its lower part in place, this would
    // read -60.
    QVERIFY2(card->mapToItem(list, QPointF(0, 0)).y() >= 0,
             qPrintable(QString::number(card->mapToItem(list, QPointF(0, 0)).y())));
}

// At 820 px the export pill stood at the window's edge, not at the cards' edge.
void TestDashboardViews::theReportsExportStandsAtTheCardsEdge_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fr") << "fr";
    QTest::newRow("fa") << "fa";
}

void TestDashboardViews::theReportsExportStandsAtTheCardsEdge() {
    QFETCH(QString, language);
    givenADay();
    mount(language, 820);
    QQuickItem *root = m_window->contentItem();
    clickItem(m_window, findVisible(root, QStringLiteral("metricHours")));
    QQuickItem *card = nullptr;
    QTRY_VERIFY((card = findVisible(root, QStringLiteral("reportsFilterCard"))));
    // The pill is looked up inside the export control, since it is the drawn pill that has to line
    // up and not the area around it.
    QQuickItem *pill =
        findVisible(findVisible(root, QStringLiteral("reportsPdf")), QStringLiteral("pdfPill"));
    QVERIFY(pill);
    // Once the page has slid in: the cards keep 16 px from either edge.
    QTRY_VERIFY(qAbs(card->mapToScene(QPointF(0, 0)).x() - 16) < 0.5);
    // Measured only after the card has come to rest, so both boxes belong to the finished page and
    // not to a moment of the slide.
    const QRectF cardBox = card->mapRectToScene(card->boundingRect());
    const QRectF pillBox = pill->mapRectToScene(pill->boundingRect());
    // Only left and right matter, with half a pixel to spare. On a page 820 wide with 16 px
    // margins the cards span 16 to 804, so the pill must stay between 15.5 and 804.5. Checking
    // both sides serves French and right-to-left Persian alike.
    QVERIFY2(pillBox.left() >= cardBox.left() - 0.5 && pillBox.right() <= cardBox.right() + 0.5,
             qPrintable(QStringLiteral("pill %1..%2, cards %3..%4")
                            .arg(pillBox.left())
                            .arg(pillBox.right())
                            .arg(cardBox.left())
                            .arg(cardBox.right())));
}

KORVALT_TEST_MAIN(TestDashboardViews)

}  // namespace tst_dashboard_views
#include "tst_dashboard_views.moc"
