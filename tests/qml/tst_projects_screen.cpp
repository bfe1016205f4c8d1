// The projects tab in the running app: its cards in one and two columns, in
// Persian and English, the finished fold, the search and a card's tap.
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "features/projects/projects_presenter.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_projects_screen {

namespace {

// Stores the data that the expected counts below rest on. Projects 1 to 3 are active and 4 is
// done, so 3 cards show while the finished fold is closed and 4 once it is open. Projects 1 and 3
// belong to Sara, so her filter gives 2. Changing a status or a client here changes those numbers.
void seedProjects() {
    Client c;
    c.uuid = uuidOf(50);
    c.name = QStringLiteral("Sara");
    clientsRepoProvider().save(c);
    // The clock is read once, so the due dates lie exactly 3, 6, 9 and 12 days after the same
    // moment.
    const QDateTime now = DeviceClock::now();
    for (int i = 1; i <= 4; ++i) {
        Project p;
        p.uuid = uuidOf(i);
        p.title = QStringLiteral("Project %1").arg(i);
        p.status = i == 4 ? ProjectStatus::done : ProjectStatus::active;
        p.dueDate = now.addDays(i * 3);
        p.budgetAmount = 1'000'000;
        if (i % 2) p.clientUuid = c.uuid;
        projectsRepoProvider().save(p);
        TaskItem t;
        // Task ids run from 101 to 104, clear of the projects' 1 to 4 and the client's 50.
        t.uuid = uuidOf(100 + i);
        t.title = QStringLiteral("Task %1").arg(i);
        t.projectUuid = p.uuid;
        // Each project has a single task, done for the odd ones and open for the even ones. The
        // cards therefore show both finished and untouched progress.
        t.status = i % 2 ? TaskStatus::done : TaskStatus::todo;
        t.createdAt = now;
        tasksRepoProvider().save(t);
    }
}

}  // namespace

// The tests read the list in two ways: through the cards visible in the window and through the
// presenter behind them. Most set the presenter or the window's width and then wait for the cards
// to follow. Cards are delegates that the list may reuse, so they are looked up again after each
// change.
class TestProjectsScreen : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void init() {
        givenSignedInApp();
        collectWarnings();
    }
    // The raw window pointer is cleared first, then the view goes, and the collector stays until
    // the view is gone.
    void cleanup() {
        m_window = nullptr;
        m_view.reset();
        m_warnings.reset();
    }

    // The width decides the layout: 1280 pixels give two columns and 600 give one. Both are run in
    // a right-to-left and a left-to-right language.
    void cardsLayOutInOneOrTwoColumns_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("fa, two columns") << "fa" << 1280 << 2;
        QTest::newRow("en, two columns") << "en" << 1280 << 2;
        QTest::newRow("fa, one column") << "fa" << 600 << 1;
        QTest::newRow("en, one column") << "en" << 600 << 1;
    }
    void cardsLayOutInOneOrTwoColumns() {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, columns);
        useLanguage(language);
        seedProjects();
        mountProjectsTab(width);
        ProjectsPresenter *model = listModel();
        QVERIFY(model);
        // The presenter learns the width only after the first layout, so its column count is
        // polled, and the cards are read once it is right.
        QTRY_COMPARE(model->columns(), columns);
        QTRY_COMPARE(cards().size(), 3);
        const QList<QQuickItem *> shown = cards();
        // With two columns the first two cards share a row and have the same top edge. With one
        // column the second lies lower. Comparing the two tops thus tells the real layout apart
        // from the count that the presenter reports.
        const qreal firstY = shown.at(0)->mapToScene({0, 0}).y();
        const qreal secondY = shown.at(1)->mapToScene({0, 0}).y();
        QCOMPARE(qFuzzyCompare(firstY, secondY), columns == 2);
        for (QQuickItem *card : shown) {
            // Catches a card that was built but never given its share of the width.
            QVERIFY(card->width() > 200);
            QVERIFY(findVisible(card, QStringLiteral("projectRing")));
            QVERIFY(findVisible(card, QStringLiteral("projectStatusChip")));
        }
        // A card reads in the language's direction: the status strip on its end side.
        QQuickItem *strip = findAny(shown.at(0), QStringLiteral("projectStatusStrip"));
        QVERIFY(strip);
        // The end side is the left in Persian, so the strip starts at about x = 0 there. In
        // English it stands at the right edge, far beyond 1.
        QCOMPARE(strip->x() < 1, language == QLatin1String("fa"));

        // A list view builds only the rows near its visible part, so the header below the cards
        // may not exist until the list is scrolled to its end.
        QMetaObject::invokeMethod(item(QStringLiteral("projectsList")), "positionViewAtEnd");
        QQuickItem *header = nullptr;
        // The assignment inside the check keeps the item found by the last try, ready for the
        // click below.
        QTRY_VERIFY((header = item(QStringLiteral("projectsFinishedHeader"))));
        // Pictures are taken only when the variable is set to 1, after a pause that lets
        // animations end. The target folder must already exist, because saving an image doesn't
        // create it.
        if (qgetenv("PROJECTS_SHOT") == "1") QTest::qWait(800);
        if (qgetenv("PROJECTS_SHOT") == "1")
            m_window->grabWindow().save(
                QStringLiteral("/tmp/projects-tab-x/%1-%2.png").arg(language).arg(columns));
        // Opening the fold adds the one finished project to the three active ones, which makes 4.
        clickItem(m_window, header);
        QTRY_COMPARE(cards().size(), 4);
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void theSearchNarrowsAndOutlivesATabSwitch() {
        useLanguage(QStringLiteral("en"));
        seedProjects();
        mountProjectsTab(1280);
        QTRY_COMPARE(cards().size(), 3);
        // The search box is a wrapper. The item that takes the focus and holds the text is the one
        // behind its field property.
        auto *input =
            qvariant_cast<QQuickItem *>(item(QStringLiteral("projectsSearch"))->property("field"));
        QVERIFY(input);
        clickItem(m_window, input);
        QTRY_VERIFY(input->hasActiveFocus());
        typeText(m_window, QStringLiteral("Project 2"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(cards().size(), 1);

        // The switch goes through the provider, and the wait for the search box to disappear
        // proves that the tab was really left before it is opened again.
        homeTabProvider().setTab(int(HomeTab::Tasks));
        QTRY_VERIFY(!item(QStringLiteral("projectsSearch")));
        homeTabProvider().setTab(int(HomeTab::Projects));
        QTRY_COMPARE(cards().size(), 1);
        // The pointer from before the switch is used again, so this also relies on the tab being
        // kept alive while it is hidden. A rebuilt tab would have a new field.
        QCOMPARE(input->property("text").toString(), QStringLiteral("Project 2"));

        // Nothing matches: the clear action brings everything back.
        listModel()->setQuery(QStringLiteral("nothing like it"));
        // The query is set on the presenter to reach the empty state quickly. The clear action
        // must then reset both sides: all 3 cards return and the text in the field is gone.
        QTRY_VERIFY(item(QStringLiteral("projectsNoMatch")));
        clickItem(m_window, findVisible(item(QStringLiteral("projectsNoMatch")),
                                        QStringLiteral("emptyAction")));
        QTRY_COMPARE(cards().size(), 3);
        QCOMPARE(input->property("text").toString(), QString());
    }

    // Each row names the picker, the filter in force before it opens, the entry to click and the
    // number of cards expected afterwards. The counts include the finished project: 3 active ones,
    // 2 of Sara's, and 4 when the filter is taken away.
    void theFilterPickersChooseAndClear_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("shown");
        QTest::newRow("a status") << "projectsStatusPicker"
                                  << ""
                                  << "Active" << 3;
        QTest::newRow("all statuses") << "projectsStatusPicker"
                                      << "paused"
                                      << "All" << 4;
        QTest::newRow("a client") << "projectsClientPicker"
                                  << ""
                                  << "Sara" << 2;
        QTest::newRow("all clients") << "projectsClientPicker" << uuidOf(50) << "All clients" << 4;
    }
    // Chosen in the picker's sheet as a user does; "all" takes the filter
    // away again.
    void theFilterPickersChooseAndClear() {
        QFETCH(QString, picker);
        QFETCH(QString, before);
        QFETCH(QString, choice);
        QFETCH(int, shown);
        useLanguage(QStringLiteral("en"));
        seedProjects();
        mountProjectsTab(1280);
        // With the fold closed the finished project would have no card, and the rows that expect 4
        // would see 3.
        listModel()->setShowFinished(true);
        // An empty value stands for no filter. No seeded project is paused, so that row starts
        // from an empty list, and its 4 cards can only come from the filter being cleared.
        if (picker == QLatin1String("projectsStatusPicker"))
            listModel()->setStatusFilter(before);
        else
            listModel()->setClientFilterValue(before);
        clickItem(m_window, item(picker));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item(QStringLiteral("pickerList"))));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemShowing(list, choice)));
        // The sheet slides in; the row is clicked once it has come to rest
        // inside the window.
        QTRY_VERIFY([&] {
            // The position is read twice, 150 ms apart. Standing still is not enough, since a
            // sheet that has not begun to move also stands still, so the bottom of the row must
            // lie inside the window too.
            const QPointF before = row->mapToScene(QPointF());
            QTest::qWait(150);
            const QPointF now = row->mapToScene(QPointF());
            return now == before && now.y() + row->height() < m_window->height();
        }());
        clickItem(m_window, row);
        // Choosing an entry closes the sheet by itself, and the cards are counted once it is gone.
        QTRY_VERIFY(!item(QStringLiteral("pickerList")));
        QTRY_COMPARE(cards().size(), shown);
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join('\n')));
    }

    // Rows change kind and pairing under reused delegates: scrolled, folded,
    // filtered and resized, every card keeps whole values.
    void reusedRowsShowWholeCards() {
        useLanguage(QStringLiteral("fa"));
        const QDateTime now = DeviceClock::now();
        // The 30 projects mix the cases a card can show: the 8 whose index divides by 4 are
        // finished, and the 10 whose index divides by 3 have no due date. A reused card therefore
        // often goes from having a value to lacking it, and back.
        for (int i = 0; i < 30; ++i) {
            Project p;
            p.uuid = uuidOf(200 + i);
            p.title = QStringLiteral("Project %1").arg(i);
            p.status = i % 4 == 0 ? ProjectStatus::done : ProjectStatus::active;
            if (i % 3) p.dueDate = now.addDays(i);
            projectsRepoProvider().save(p);
        }
        mountProjectsTab(1280);
        QTRY_VERIFY(cards().size() > 0);
        QQuickItem *list = item(QStringLiteral("projectsList"));
        ProjectsPresenter *model = listModel();
        // Each of the three loops ends on the value it began with, so the list goes through each
        // change in both directions: two columns to one and back, fold open to closed and back,
        // filtered to unfiltered.
        for (int width : {1280, 600, 1280}) {
            m_window->setWidth(width);
            for (bool finished : {true, false, true}) {
                model->setShowFinished(finished);
                for (const char *status : {"", "done", ""}) {
                    model->setStatusFilter(QString::fromLatin1(status));
                    // The content height is read again at each step because a list view estimates
                    // it from the rows built so far. The short wait lets the delegates for the new
                    // position be bound before the list moves on.
                    for (qreal y = 0; y < list->property("contentHeight").toReal(); y += 240) {
                        list->setProperty("contentY", y);
                        QTest::qWait(5);
                    }
                    // The list returns to the top, so the next change of rows starts from a known
                    // position.
                    list->setProperty("contentY", 0);
                }
            }
        }
        QTest::qWait(50);
        // A binding that read a missing value during the scrolling would have left a warning, even
        // if the card looks right by now. The uuid check below then covers the cards as they stand
        // at the end.
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join('\n')));
        for (QQuickItem *card : cards())
            QVERIFY(!card->property("values").toMap().value("uuid").toString().isEmpty());
    }

    // Reused rows: after a filter narrows the list and is cleared again, Tab
    // still reaches the cards from the top down.
    void tabGoesDownTheCardsAfterTheListRefreshes() {
        // Projects with an even index are active and those with an odd one are finished, three of
        // each. Filtering by "done" thus takes away half of the cards, and clearing the filter
        // brings them back into reused rows.
        useLanguage(QStringLiteral("en"));
        for (int i = 0; i < 6; ++i) {
            Project p;
            p.uuid = uuidOf(300 + i);
            p.title = QStringLiteral("Project %1").arg(i);
            p.status = i % 2 ? ProjectStatus::done : ProjectStatus::active;
            projectsRepoProvider().save(p);
        }
        // One column: one card a row.
        mountProjectsTab(600);
        ProjectsPresenter *model = listModel();
        model->setShowFinished(true);
        QTRY_COMPARE(cards().size(), 6);
        QQuickItem *list = item(QStringLiteral("projectsList"));
        // The row count comes from the list itself and is not assumed to be 6, as the list may
        // hold rows that are not cards.
        const int rows = list->property("count").toInt();
        model->setStatusFilter(QStringLiteral("done"));
        QTRY_VERIFY(list->property("count").toInt() < rows);
        model->setStatusFilter(QString());
        QTRY_COMPARE(list->property("count").toInt(), rows);

        auto *input =
            qvariant_cast<QQuickItem *>(item(QStringLiteral("projectsSearch"))->property("field"));
        // The Tab walk starts from the search field, so it has a fixed starting point.
        clickItem(m_window, input);
        QTRY_VERIFY(input->hasActiveFocus());
        QList<QQuickItem *> reached;
        // A card may hold several items that take the focus, and other controls may come first, so
        // more than 6 presses can be needed. The limit of 40 ends the loop when some card is never
        // reached.
        for (int i = 0; i < 40 && reached.size() < 6; ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            // The focus may land on something inside a card, so the walk goes up through the
            // parents to the card itself. A card is noted only the first time, which keeps the
            // list in order of first arrival.
            for (QQuickItem *f = m_window->activeFocusItem(); f; f = f->parentItem()) {
                if (f->objectName() == QLatin1String("projectCard")) {
                    if (!reached.contains(f)) reached << f;
                    break;
                }
            }
        }
        QCOMPARE(reached.size(), 6);
        // Each card must lie lower than the one reached before it. A strict comparison works
        // because the single column never puts two cards side by side.
        for (qsizetype i = 1; i < reached.size(); ++i)
            QVERIFY2(reached[i]->mapToScene({0, 0}).y() > reached[i - 1]->mapToScene({0, 0}).y(),
                     "Tab went up the list");
    }

    // The second card is taken as the list sorts it. The test therefore reads the title from the
    // card before the tap and compares it with the project whose uuid the opened page carries,
    // without assuming which project that is.
    void aTappedCardOpensItsProject() {
        useLanguage(QStringLiteral("en"));
        seedProjects();
        mountProjectsTab(1280);
        QTRY_COMPARE(cards().size(), 3);
        QQuickItem *title = findVisible(cards().at(1), QStringLiteral("projectTitle"));
        QVERIFY(title);
        const QString tapped = title->property("text").toString();
        clickItem(m_window, title);
        auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
        // The home view counts as 1, so a depth of 2 means that exactly one page was opened.
        QTRY_COMPARE(navigator->property("depth").toInt(), 2);
        auto *page = navigator->property("currentItem").value<QQuickItem *>();
        QCOMPARE(page->objectName(), QStringLiteral("projectDetailScreen"));
        QCOMPARE(projectsRepoProvider().byUuid(page->property("projectUuid").toString())->title,
                 tapped);
    }

    // Nothing is seeded, so the placeholder stands in for the list, with both its message and the
    // text of the new project action. The list itself must not be visible.
    void anEmptyListOffersANewProject() {
        useLanguage(QStringLiteral("fa"));
        mountProjectsTab(1280);
        QQuickItem *empty = item(QStringLiteral("projectsEmpty"));
        QTRY_VERIFY(empty);
        QVERIFY(showsText(empty, Localization::text("projects.empty")));
        QVERIFY(showsText(empty, Localization::text("projects.new")));
        QVERIFY(!item(QStringLiteral("projectsList")));
    }

  private:
    // The height stays at 900 in these tests. Only the width varies, since it decides the number
    // of columns.
    void mountProjectsTab(int width) {
        QVERIFY(mountTab(QSize(width, 900), HomeTab::Projects, QStringLiteral("newProjectButton")));
    }
    // Counts only the cards that are visible now, so a project inside the closed fold has none.
    // The result holds for the moment of the call, because the list can reuse or remove its
    // delegates.
    [[nodiscard]] QList<QQuickItem *> cards() const {
        return allVisible(m_window->contentItem(), QStringLiteral("projectCard"));
    }
    // Searches the window's object tree by type, which gives null until the tab has created its
    // presenter.
    [[nodiscard]] ProjectsPresenter *listModel() const {
        return m_window->findChild<ProjectsPresenter *>();
    }
    // Only lines that mention Project count here, so warnings from other screens don't fail these
    // tests.
    QStringList ourWarnings() {
        QStringList ours;
        for (const QString& line : m_warnings->takeAll()) {
            if (line.contains(QLatin1String("Project"))) ours.append(line);
        }
        return ours;
    }
};

KORVALT_TEST_MAIN(TestProjectsScreen)

}  // namespace tst_projects_screen
#include "tst_projects_screen.moc"
