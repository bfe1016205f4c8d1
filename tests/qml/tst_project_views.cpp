// The project form, the client sheet and the status sheet in the running app.
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "features/projects/project_form_controller.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointingDevice>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_project_views {

// The tests act through clicks, keys, touches and the page's own QML functions, then read the
// outcome both from the visible items and from the repositories. The view, its window and the
// warning collector are inherited members, so init and cleanup must leave them fresh for the next
// test. The private helpers treat a navigator depth below 2 as "no page open", which the page-name
// checks rely on.
class TestProjectViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void init() {
        givenSignedInApp();
        collectWarnings();
    }
    // The window pointer is dropped before the view is destroyed, so no stale pointer outlives it.
    // The warning collector goes last and is therefore still in place while the view is torn down.
    void cleanup() {
        m_window = nullptr;
        m_view.reset();
        m_warnings.reset();
    }

    // Qt Test pairs a slot with its _data twin by name and runs the body once per row, here one
    // row per language.
    void theFormSavesANewProjectInEveryLayout_data() { languageRows(); }
    void theFormSavesANewProjectInEveryLayout() {
        QFETCH(QString, language);
        useLanguage(language);
        mountProjectsTab();
        click(item(QStringLiteral("newProjectButton")));
        // The click only starts the change of page, so the name is polled until the form has
        // become the navigator's current item.
        QTRY_COMPARE(currentPageName(), QStringLiteral("projectFormScreen"));
        // The push animation must end before items are clicked, or a click could land where the
        // item no longer is.
        waitForNavigator();
        // findChild searches the page's whole object tree, so the controller is reached without an
        // object name. The budget type is then set on it directly, not through the form's own
        // picker.
        auto *form = currentPage()->findChild<ProjectFormController *>();
        QVERIFY(form);
        QVERIFY(item(QStringLiteral("fromTemplateButton")));
        QVERIFY(item(QStringLiteral("dueDateButton")));
        QVERIFY(item(QStringLiteral("prepaymentField")));
        // In the interface's digits, as the amounts beside it.
        QCOMPARE(item(QStringLiteral("prepaymentField"))->property("text").toString(),
                 Formats::faDigitsIfFa(QStringLiteral("30")));

        // A retainer has a monthly fee and no due date nor revision terms.
        form->setBudgetTypeIndex(int(BudgetType::retainer));
        // The form follows the new budget type through its bindings. Once the due date button is
        // gone the other fields are checked without waiting. A hidden field counts as missing,
        // because item() gives null for it.
        QTRY_VERIFY(!item(QStringLiteral("dueDateButton")));
        QVERIFY(item(QStringLiteral("monthlyFeeField")));
        QVERIFY(!item(QStringLiteral("prepaymentField")));
        QVERIFY(!item(QStringLiteral("budgetAmountField")));

        // Key events go to whichever item has the active focus, so typing must wait until the
        // click has moved the focus into the title field.
        auto *title = item(QStringLiteral("projectTitleField"));
        click(title);
        QTRY_VERIFY(title->hasActiveFocus());
        typeText(m_window, QStringLiteral("Logo"));
        click(item(QStringLiteral("appBarSaveButton")));
        // The repository starts empty, so a count of 1 means that the save button stored exactly
        // one record. The next check proves that the chosen budget type reached that record.
        QTRY_COMPARE(projectsRepoProvider().count(), 1);
        QCOMPARE(projectsRepoProvider().items().front().budgetType, BudgetType::retainer);
        // An empty name means that the navigator is back at its root: a successful save closes the
        // form by itself.
        QTRY_COMPARE(currentPageName(), QString());
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    // Nothing is typed, so saving must be refused. The error is waited for first. Only then do the
    // unchanged page name and the count of 0 show that the refused save neither closed the form
    // nor stored a record.
    void aBlankTitleStaysOnThePageWithItsMessage() {
        useLanguage(QStringLiteral("en"));
        mountProjectsTab();
        click(item(QStringLiteral("newProjectButton")));
        QTRY_COMPARE(currentPageName(), QStringLiteral("projectFormScreen"));
        waitForNavigator();
        click(item(QStringLiteral("appBarSaveButton")));
        QTRY_VERIFY(item(QStringLiteral("titleError")));
        QCOMPARE(currentPageName(), QStringLiteral("projectFormScreen"));
        QCOMPARE(projectsRepoProvider().count(), 0);
    }

    // The project is saved before the tab is mounted, so its card and status chip are there to be
    // clicked. No status is set here, which leaves the record with its default one.
    void theStatusChipOpensThePickerAndATapSaves() {
        useLanguage(QStringLiteral("en"));
        Project p;
        p.uuid = QStringLiteral("00000000-0000-4000-8000-000000000001");
        p.title = QStringLiteral("Shop");
        projectsRepoProvider().save(p);
        mountProjectsTab();
        QTRY_VERIFY(item(QStringLiteral("projectStatusChip")));
        click(item(QStringLiteral("projectStatusChip")));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);  // fully open
        QVERIFY(item(QStringLiteral("statusRow_done")));
        // Only the row of the current status may carry the check mark, so exactly one is visible
        // among all the rows.
        QCOMPARE(allVisible(m_window->contentItem(), QStringLiteral("statusCheck")).size(), 1);
        // One tap is the whole action: the new status must be stored and the sheet closed with no
        // confirming step.
        click(item(QStringLiteral("statusRow_done")));
        QTRY_COMPARE(projectsRepoProvider().byUuid(p.uuid)->status, ProjectStatus::done);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    }

    // Each row gives a language, an input device and how long the press is held. Qt's default
    // press-and-hold interval is 800 ms, so 80 ms counts as a tap and 1200 ms as a long press.
    void aStatusRowOverTheMilestonesActsAlone_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("touch");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("fa click") << "fa" << false << 80;
        QTest::newRow("en click") << "en" << false << 80;
        QTest::newRow("en long press") << "en" << false << 1200;
        QTest::newRow("en touch long press") << "en" << true << 1200;
    }
    // The status sheet lies over the project page's milestone cards, which
    // open on a tap and ask to delete on a long press. A press on each of its
    // rows sets that status and closes the sheet, and nothing else: no form
    // or question opens, no milestone changes and no page is pushed.
    void aStatusRowOverTheMilestonesActsAlone() {
        QFETCH(QString, language);
        QFETCH(bool, touch);
        QFETCH(int, holdMs);
        useLanguage(language);
        Project p;
        p.uuid = QStringLiteral("00000000-0000-4000-8000-000000000001");
        p.title = QStringLiteral("Shop");
        projectsRepoProvider().save(p);
        // The last digit of the uuid is the index, so i = 3 gives an id ending in 0013. The index
        // must stay a single digit, or the id would grow too long. The same pattern finds the
        // cards again below.
        for (int i = 0; i < 8; ++i) {
            Milestone m;
            m.uuid = QStringLiteral("00000000-0000-4000-8000-00000000001%1").arg(i);
            m.projectUuid = p.uuid;
            m.title = QStringLiteral("M%1").arg(i);
            m.amount = 100'000;
            m.sort = i;
            milestonesRepoProvider().save(m);
        }
        mountProjectsTab(QSize(900, 760));
        // The page is opened by the app's own QML function, which needs the navigator known by
        // that id in the window's context.
        run(QStringLiteral("ProjectSheets.openProjectDetail(navigator, \"%1\")").arg(p.uuid));
        QTRY_COMPARE(currentPageName(), QStringLiteral("projectDetailScreen"));
        waitForNavigator();
        // The tab is chosen by property instead of a click. The sum text belongs to the milestones
        // tab, so its appearance shows that the tab has been built.
        currentPage()->setProperty("currentTab", 1);
        QTRY_VERIFY(item(QStringLiteral("sumText")));
        QTest::qWait(200);
        auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
        // The depth and the text of all milestones are taken once, before the first press. Each
        // pass of the loop is compared with this same state, so a change made by an earlier press
        // can't be taken for the normal one.
        const int depth = navigator->property("depth").toInt();
        const QString milestones = recordsOf(milestonesRepoProvider());
        // One touch device for the program: each one made stays registered.
        static QPointingDevice *const finger = QTest::createTouchDevice();
        const QStringList statuses = {"lead", "active", "paused", "review", "done", "canceled"};
        // Counts the hits of a press point on a visible card, summed over the six statuses. It
        // guards the test itself and is checked after the loop.
        int overCards = 0;
        for (const QString& status : statuses) {
            run(QStringLiteral("ProjectSheets.showProjectStatusPicker(navigator, \"%1\")")
                    .arg(p.uuid));
            QTRY_COMPARE(popupRegistryProvider().openCount(), 1);  // fully open
            // Its title band answers nothing, nor does the page beneath it.
            QQuickItem *title = item(QStringLiteral("sheetTitle"));
            QVERIFY(title);
            // A press that should do nothing gives no signal to wait for. The fixed pause leaves
            // time for a wrong reaction, such as the sheet closing or the tab changing, to show
            // before the checks.
            clickItem(m_window, title);
            QTest::qWait(300);
            QCOMPARE(popupRegistryProvider().openCount(), 1);
            QCOMPARE(currentPage()->property("currentTab").toInt(), 1);
            QQuickItem *row = item(QStringLiteral("statusRow_") + status);
            QVERIFY2(row, qPrintable(status));
            // The centre of the row in window coordinates. The same point is tested against the
            // cards and then pressed, so the count speaks of the very spot that is hit.
            const QPoint at =
                row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
            for (int i = 0; i < 8; ++i) {
                QQuickItem *card =
                    item(QStringLiteral("milestone-00000000-0000-4000-8000-00000000001%1").arg(i));
                // A card that is not shown can't receive the press, so it is left out of the
                // count.
                if (!card) continue;
                // contains() gives a bool, which adds 1 for a card under the point and 0
                // otherwise.
                overCards +=
                    card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).contains(at);
            }
            pressFor(m_window, at, holdMs, touch ? finger : nullptr);
            // Only one project was saved, so row 0 is that project. The record map holds the
            // status by name, which is the same text that ends the row's object name.
            QTRY_COMPARE(projectsRepoProvider().get(0).value(QStringLiteral("status")).toString(),
                         status);
            QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
            QTest::qWait(300);  // whatever else the press opened is open by now
            QCOMPARE(popupRegistryProvider().openCount(), 0);
            QCOMPARE(navigator->property("depth").toInt(), depth);
            QCOMPARE(recordsOf(milestonesRepoProvider()), milestones);
        }
        // If the layout moved so that no row covered a card, the checks above would pass without
        // proving anything. This one fails instead.
        QVERIFY2(overCards > 0, "a status row must lie over a milestone card");
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void theDetailPageShowsAndAMilestoneIsDragged_data() { languageRows(); }
    void theDetailPageShowsAndAMilestoneIsDragged() {
        QFETCH(QString, language);
        useLanguage(language);
        Project p;
        p.uuid = QStringLiteral("00000000-0000-4000-8000-000000000001");
        p.title = QStringLiteral("Shop");
        // The budget equals the three milestones of 1,000,000 saved below. That is why the tab is
        // expected to show the "sum is right" text and not a difference.
        p.budgetAmount = 3'000'000;
        projectsRepoProvider().save(p);
        for (int i = 0; i < 3; ++i) {
            Milestone m;
            m.uuid = QStringLiteral("00000000-0000-4000-8000-00000000001%1").arg(i);
            m.projectUuid = p.uuid;
            m.title = QStringLiteral("M%1").arg(i);
            m.amount = 1'000'000;
            m.sort = i;
            milestonesRepoProvider().save(m);
        }
        mountProjectsTab();
        QQmlExpression open(
            qmlContext(m_window), m_window,
            QStringLiteral("ProjectSheets.openProjectDetail(navigator, \"%1\")").arg(p.uuid));
        open.evaluate();
        QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
        QTRY_COMPARE(currentPageName(), QStringLiteral("projectDetailScreen"));
        waitForNavigator();
        QCOMPARE(item(QStringLiteral("projectTitle"))->property("text").toString(), p.title);
        QVERIFY(item(QStringLiteral("startTimerAction")));
        // The project was saved without terms, so the page leaves out the card for them.
        QVERIFY(item(QStringLiteral("termsCard")) == nullptr);

        currentPage()->setProperty("currentTab", 1);
        QTRY_VERIFY(item(QStringLiteral("sumText")));
        QCOMPARE(item(QStringLiteral("sumText"))->property("text").toString(),
                 Localization::text("milestones.sum_ok"));
        // The first card's handle, dragged below the last card.
        auto *first = item(QStringLiteral("milestone-") +
                           QStringLiteral("00000000-0000-4000-8000-000000000010"));
        auto *last = item(QStringLiteral("milestone-") +
                          QStringLiteral("00000000-0000-4000-8000-000000000012"));
        QVERIFY(first && last);
        // The handle is looked for inside the first card and not in the whole window, so the drag
        // surely starts on that card.
        auto *handle = findVisible(first, QStringLiteral("dragHandle"));
        QVERIFY(handle);
        const QPoint from =
            handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // The target lies three quarters down the last card, well past its middle, so the drop
        // counts as below it and not above.
        const int to = int(last->mapToScene(QPointF(0, last->height() * 0.75)).y());
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        // The pointer moves 8 pixels at a time with a short wait after each step, so the events
        // are handled as a continuous drag. The loop can stop up to 7 pixels short, and the
        // release is therefore sent at the exact target.
        for (int y = from.y(); y <= to; y += 8) {
            QTest::mouseMove(m_window, QPoint(from.x(), y));
            QTest::qWait(5);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(from.x(), to));
        // The order M0, M1, M2 becomes M1, M2, M0. The dragged M0 goes from sort 0 to 2, and M1
        // moves up from 1 to 0, so the other cards must be renumbered along with the dragged one.
        QTRY_COMPARE(milestonesRepoProvider()
                         .byUuid(QStringLiteral("00000000-0000-4000-8000-000000000010"))
                         ->sort,
                     qint64(2));
        QCOMPARE(milestonesRepoProvider()
                     .byUuid(QStringLiteral("00000000-0000-4000-8000-000000000011"))
                     ->sort,
                 qint64(0));

        // A synced edit keeps the tab shown.
        Project edited = p;
        // The copy keeps the uuid, so saving it updates the project on the open page and does not
        // add a second one. The page must take the new title without being rebuilt at its first
        // tab.
        edited.title = QStringLiteral("Shop 2");
        projectsRepoProvider().save(edited);
        QTRY_COMPARE(item(QStringLiteral("projectTitle"))->property("text").toString(),
                     edited.title);
        QCOMPARE(currentPage()->property("currentTab").toInt(), 1);
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

  private:
    // Mounts the home view on the projects tab and takes the new project button as the sign that
    // it is ready. The size can be passed in, as the status sheet test does to get a lower window.
    void mountProjectsTab(QSize size = QSize(900, 1400)) {
        QVERIFY(mountTab(size, HomeTab::Projects, QStringLiteral("newProjectButton")));
    }
    // The home view is the navigator's first entry, so a depth below 2 means that no page lies
    // over it and null is returned. Callers that use the result directly must first have waited
    // for the page's name.
    QQuickItem *currentPage() const {
        auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
        if (!navigator || navigator->property("depth").toInt() < 2) return nullptr;
        return navigator->property("currentItem").value<QQuickItem *>();
    }
    // Gives an empty string when no page is open, so a test can wait for a page to close in the
    // same way as for one to open.
    QString currentPageName() const {
        return currentPage() ? currentPage()->objectName() : QString();
    }
    // The navigator is busy while a page slides in or out. Positions read before that ends would
    // be out of date by the time of the click.
    void waitForNavigator() {
        auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
        QTRY_VERIFY(!navigator->property("busy").toBool());
    }
    void click(QQuickItem *target) { clickItem(m_window, target); }
    // Evaluates the text in the window's QML context, so it can use the ids and types known there.
    // The text is run as it stands: a value put into it must not hold a quote, which is true of
    // the uuids passed here. A script error fails the check with its own message.
    void run(const QString& js) {
        QQmlExpression call(qmlContext(m_window), m_window, js);
        call.evaluate();
        QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    }
    // Every record of the repository, as text.
    static QString recordsOf(RecordRepoModel& repo) {
        // The records are joined in row order as compact JSON, whose object keys are sorted. Two
        // such texts are therefore equal as long as no value and no position has changed, and a
        // test need not name the fields it guards.
        QString all;
        for (int row = 0; row < repo.count(); ++row)
            all += QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(repo.get(row)))
                                         .toJson(QJsonDocument::Compact));
        return all;
    }
    // Keeps the warnings that mention Project or Client, in that exact case, and drops the others.
    // Noise from other parts of the app thus doesn't fail these tests.
    QStringList ourWarnings() {
        QStringList ours;
        for (const QString& line : m_warnings->takeAll()) {
            if (line.contains(QLatin1String("Project")) || line.contains(QLatin1String("Client")))
                ours.append(line);
        }
        return ours;
    }
};

KORVALT_TEST_MAIN(TestProjectViews)

}  // namespace tst_project_views
#include "tst_project_views.moc"
