// The calendar page in the running app, in fa and en: the month switcher's
// chevrons, a tap on a day, and today's ring while another day is chosen.
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_calendar_views {

namespace {

// The moment the tests pretend it is: Saturday 5 October 2024, 10:00 local time, which is 14 Mehr
// 1403 in the Persian calendar. The day numbers and month titles expected below are worked out
// from it, so a change here means changing those too.
const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));
// Shared by the test data and the saved records, so an opened screen can be matched with the
// record behind the tapped row.
constexpr const char *kProject = "44444444-4444-4444-8444-000000000011";
constexpr const char *kInvoice = "44444444-4444-4444-8444-000000000013";

}  // namespace

// Each test prepares a signed-in app at the fixed time, saves the records it needs, mounts the
// calendar page and then finds items by object name. Day cells are named by the day number of the
// language's own calendar, so one date is calendarDay-7 in English and calendarDay-16 in Persian.
class TestCalendarViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    // Qt Test runs this after every test and every data row, also when a check failed and returned
    // early, so the view is torn down on that path as well.
    void cleanup() { tearDownView(); }

    void theMonthSwitchesAndADayIsChosen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        // Persian reads from right to left, so the way back in time points right there and left in
        // English.
        QTest::addColumn<QString>("previousIcon");
        QTest::addColumn<QString>("previousTitle");
        // The same date under two calendars: 1 Mehr 1403 falls on 22 September 2024, which makes 5
        // October day 14 in Persian and day 5 in English.
        QTest::addColumn<int>("today");
        QTest::newRow("fa") << "fa"
                            << "مهر ۱۴۰۳"
                            << "chevron_right"
                            << "شهریور ۱۴۰۳" << 14;
        QTest::newRow("en") << "en"
                            << "October 2024"
                            << "chevron_left"
                            << "September 2024" << 5;
    }
    // Nothing is saved here, so the chosen day has no rows and the empty note must stand in their
    // place.
    void theMonthSwitchesAndADayIsChosen() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, previousIcon);
        QFETCH(QString, previousTitle);
        QFETCH(int, today);
        openCalendar(language);

        QCOMPARE(item("calendarTitleText")->property("text").toString(), title);
        QCOMPARE(item("calendarPrevious")->property("iconName").toString(), previousIcon);
        // At first today is selected: filled, without the ring.
        QQuickItem *todayCell = item(QStringLiteral("calendarDay-%1").arg(today));
        QVERIFY(todayCell);
        QCOMPARE(todayCell->property("selected").toBool(), true);
        // The border is an object of its own behind the fill's property, so its width is read in
        // two steps.
        QCOMPARE(
            fillOf(todayCell)->property("border").value<QObject *>()->property("width").toReal(),
            0.0);
        QVERIFY(item("calendarEmpty"));

        // Two days on stays inside the month in both calendars: day 16 in Persian, day 7 in
        // English.
        QQuickItem *other = item(QStringLiteral("calendarDay-%1").arg(today + 2));
        clickItem(m_window, other);
        QTRY_COMPARE(other->property("selected").toBool(), true);
        QCOMPARE(todayCell->property("selected").toBool(), false);
        // Once another day is selected, today loses its fill and is marked by the ring alone, 1.4
        // wide.
        QCOMPARE(
            fillOf(todayCell)->property("border").value<QObject *>()->property("width").toReal(),
            1.4);

        clickItem(m_window, item("calendarPrevious"));
        QTRY_COMPARE(item("calendarTitleText")->property("text").toString(), previousTitle);
        // Going to another month moves the selection to its first day. The retried expression
        // looks the cell up anew each time, so it does not lean on a cell found before the switch.
        QTRY_COMPARE(item("calendarDay-1")->property("selected").toBool(), true);
        clickItem(m_window, item("calendarNext"));
        QTRY_COMPARE(item("calendarTitleText")->property("text").toString(), title);
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    // The app is set up before the records are saved, and openCalendar then keeps it because a
    // view already exists. Both records fall on 6 October, one day after the fixed time.
    void aDaysTasksAndWorkedTimeAreListed() {
        givenApp(QStringLiteral("en"));
        TaskItem t;
        t.uuid = QStringLiteral("44444444-4444-4444-8444-000000000001");
        t.title = QStringLiteral("Banner");
        t.dueAt = kNow.addDays(1);
        t.createdAt = kNow.addDays(-1);
        tasksRepoProvider().save(t);
        TimeEntry e;
        e.uuid = QStringLiteral("44444444-4444-4444-8444-000000000002");
        // No project with this id is saved, so the worked time row has to appear without one.
        e.projectUuid = QStringLiteral("44444444-4444-4444-8444-000000000003");
        e.startedAt = kNow.addDays(1);
        // An hour and a half, in seconds.
        e.durationSeconds = 5400;
        timeEntriesRepoProvider().save(e);
        openCalendar(QStringLiteral("en"));

        clickItem(m_window, item("calendarDay-6"));
        QTRY_VERIFY(item("task-" + t.uuid));
        QVERIFY(item("calendarRow-worked"));
        QVERIFY(!item("calendarEmpty"));
        QVERIFY(findVisible(item("calendarDay-6"), QStringLiteral("calendarDot"))->opacity() > 0);
    }

    // A project's, a milestone's or an invoice's row opens what it shows.
    void aRowOpensWhatItShows_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("screen");
        // The name of the property to read on the opened screen; the next column holds the id it
        // must carry.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("project") << "project"
                                 << "projectDetailScreen"
                                 << "projectUuid" << QString::fromLatin1(kProject);
        // A milestone has no screen of its own in this table: its row leads to the project it
        // belongs to, so the project's id is expected and not the milestone's.
        QTest::newRow("milestone") << "milestone"
                                   << "projectDetailScreen"
                                   << "projectUuid" << QString::fromLatin1(kProject);
        QTest::newRow("invoice") << "invoice"
                                 << "invoiceFormScreen"
                                 << "invoice" << QString::fromLatin1(kInvoice);
    }
    // All three records are saved for every data row and share one due date, 7 October. The tapped
    // day therefore lists them side by side, and the test shows that each row opens its own target
    // and not a neighbour's.
    void aRowOpensWhatItShows() {
        QFETCH(QString, kind);
        QFETCH(QString, screen);
        QFETCH(QString, property);
        QFETCH(QString, value);
        givenApp(QStringLiteral("en"));
        const QDateTime due = kNow.addDays(2);
        Project p;
        p.uuid = QString::fromLatin1(kProject);
        p.title = QStringLiteral("Website");
        p.dueDate = due;
        p.status = ProjectStatus::active;
        projectsRepoProvider().save(p);
        Milestone m;
        m.uuid = QStringLiteral("44444444-4444-4444-8444-000000000012");
        m.projectUuid = p.uuid;
        m.title = QStringLiteral("Design");
        m.dueDate = due;
        m.status = MilestoneStatus::pending;
        milestonesRepoProvider().save(m);
        Invoice i;
        i.uuid = QString::fromLatin1(kInvoice);
        i.number = QStringLiteral("1403-001");
        i.issueDate = kNow;
        i.dueDate = due;
        i.status = InvoiceStatus::sent;
        invoicesRepoProvider().save(i);
        openCalendar(QStringLiteral("en"));

        clickItem(m_window, item("calendarDay-7"));
        QTRY_VERIFY(item("calendarRow-" + kind));
        clickItem(m_window, findAny(item("calendarRow-" + kind), QStringLiteral("calendarCard")));
        QTRY_VERIFY(item(screen));
        // The property name comes as a QString while property() takes a C string; the converted
        // bytes live until the end of this statement, which is long enough.
        QCOMPARE(item(screen)->property(qPrintable(property)).toString(), value);
    }

    // A number or a code inside a Persian row reads in its own order, as the
    // dashboard shows it: "1405-0001", never "0001-1405".
    void theDaysRowsKeepNumbersInTheirOrder_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("invoiceTitle");
        QTest::addColumn<QString>("projectTitle");
        // Two invisible characters, left-to-right embedding and its closing mark. Around a number
        // they keep its parts in order inside right-to-left text.
        const QString lre(QChar(0x202A)), pdf(QChar(0x202C));
        QTest::newRow("fa") << "fa" << 16
                            << QString("شمارهٔ فاکتور " + lre + "1405-0001" + pdf + " — Acme")
                            << QString("فاز " + lre + "1405-02" + pdf);
        // The English page adds no marks, not even to a project title that is itself Persian.
        QTest::newRow("en") << "en" << 7 << "Invoice number 1405-0001 — Acme"
                            << "فاز 1405-02";
    }
    void theDaysRowsKeepNumbersInTheirOrder() {
        QFETCH(QString, language);
        QFETCH(int, day);
        QFETCH(QString, invoiceTitle);
        QFETCH(QString, projectTitle);
        givenApp(language);
        const QDateTime due = kNow.addDays(2);
        Invoice i;
        i.uuid = QString::fromLatin1(kInvoice);
        i.number = QStringLiteral("1405-0001");
        i.clientName = QStringLiteral("Acme");
        i.issueDate = kNow;
        i.dueDate = due;
        i.status = InvoiceStatus::sent;
        invoicesRepoProvider().save(i);
        Project p;
        p.uuid = QString::fromLatin1(kProject);
        p.title = QStringLiteral("فاز 1405-02");
        p.dueDate = due;
        p.status = ProjectStatus::active;
        projectsRepoProvider().save(p);
        openCalendar(language);

        clickItem(m_window, item(QStringLiteral("calendarDay-%1").arg(day)));
        QTRY_VERIFY(item("calendarRow-invoice"));
        // Gives an empty string when the row has no title item, so the comparison fails with both
        // values printed and no null pointer is followed.
        const auto titleOf = [this](const char *kind) {
            QQuickItem *text =
                findAny(item(QString::fromLatin1(kind)), QStringLiteral("calendarRowTitle"));
            return text ? text->property("text").toString() : QString();
        };
        // The comparison is by character, so missing or extra invisible marks fail it even where
        // the text looks the same.
        QCOMPARE(titleOf("calendarRow-invoice"), invoiceTitle);
        QCOMPARE(titleOf("calendarRow-project"), projectTitle);
    }

    // A body text's lines are the theme's body line height times its size:
    // 1.75 under Vazirmatn, 1.45 otherwise.
    void theDaysNoteTakesTheBodyLineHeight_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qreal>("lineHeight");
        QTest::newRow("fa") << "fa" << 1.75;
        QTest::newRow("en") << "en" << 1.45;
    }
    void theDaysNoteTakesTheBodyLineHeight() {
        QFETCH(QString, language);
        QFETCH(qreal, lineHeight);
        openCalendar(language);
        QQuickItem *note = item("calendarEmpty");
        QVERIFY(note);
        const int size = note->property("font").value<QFont>().pixelSize();
        const int lines = note->property("lineCount").toInt();
        QVERIFY(lines >= 1);
        const qreal padding =
            note->property("topPadding").toReal() + note->property("bottomPadding").toReal();
        // The line height is rounded to whole pixels before it is multiplied by the lines. At size
        // 14 under 1.75, one line is 24.5, rounded to 25, so two lines take 50 and not 49. Padding
        // is taken off first because the implicit height includes it.
        QCOMPARE(note->implicitHeight() - padding, qreal(lines * qRound(size * lineHeight)));
    }

    // On a very wide window the month, the day and the add button keep to
    // the page body's readable width, in either direction.
    void aWideWindowKeepsThePageAndItsButtonTogether_data() { languageRows(); }
    // The page is mounted here and not through openCalendar, which uses a fixed 1000 by 800
    // window, too narrow to show the limit on the body's width.
    void aWideWindowKeepsThePageAndItsButtonTogether() {
        QFETCH(QString, language);
        givenApp(language);
        collectWarnings();
        m_window = m_view->mountOnMorePage(QSize(2400, 1400), QStringLiteral("openCalendar"),
                                           QStringLiteral("calendarScreen"));
        QVERIFY(m_window);
        QTRY_VERIFY(item("calendarGrid"));
        QQuickItem *body = findAny(item("calendarScreen"), QStringLiteral("pageFrameBody"));
        QQuickItem *fab = item("calendarFab");
        QVERIFY(body && fab);
        QVERIFY(body->width() <= 1150);
        // Both boxes are mapped to scene coordinates, since the items' own positions are relative
        // to their parents and could not be compared directly.
        const QRectF bodyBox = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        const QRectF fabBox = fab->mapRectToScene(QRectF(0, 0, fab->width(), fab->height()));
        // The whole button must lie within the body, not just its centre.
        QVERIFY2(bodyBox.contains(fabBox),
                 qPrintable(QStringLiteral("button at %1, body from %2 to %3")
                                .arg(fabBox.x())
                                .arg(bodyBox.left())
                                .arg(bodyBox.right())));
        // Its own corner: the end of the reading direction.
        if (language == QLatin1String("fa"))
            QVERIFY(fabBox.center().x() < bodyBox.center().x());
        else
            QVERIFY(fabBox.center().x() > bodyBox.center().x());
        QVERIFY(ourWarnings().isEmpty());
    }

    // In a short window the month and the day's rows scroll as one list,
    // which opens at its top: the month first, not the last row.
    void aShortWindowOpensTheMonthAtItsTop_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("fr") << "fr";
        QTest::newRow("fa") << "fa";
    }
    // The three tasks are due today, the day selected at first, so their rows are listed without a
    // tap.
    void aShortWindowOpensTheMonthAtItsTop() {
        QFETCH(QString, language);
        givenApp(language);
        for (int i = 0; i < 3; ++i) {
            TaskItem t;
            t.uuid = QStringLiteral("44444444-4444-4444-8444-00000000010%1").arg(i);
            t.title = QStringLiteral("Task %1").arg(i);
            t.dueAt = kNow;
            t.createdAt = kNow.addDays(-1);
            tasksRepoProvider().save(t);
        }
        collectWarnings();
        m_window = m_view->mountOnMorePage(QSize(820, 600), QStringLiteral("openCalendar"),
                                           QStringLiteral("calendarScreen"));
        QVERIFY(m_window);
        QVERIFY(item("calendarOneScroll"));
        QQuickItem *list = nullptr;
        // The list is fetched again on each try and kept in the variable, so after this line it
        // points to the panel that holds all three rows.
        QTRY_VERIFY((list = item("calendarPanel")) && list->property("count").toInt() == 3);
        // The height shows that the month has been laid out; before that the scroll position would
        // say little.
        QTRY_VERIFY(item("calendarGrid") && item("calendarGrid")->height() > 200);
        // A late jump to the last row would come after the layout, so the position is read only
        // after a short pause.
        QTest::qWait(200);
        // Room to scroll, so that the top is a position of its own.
        QVERIFY(list->property("contentHeight").toReal() > list->height());
        // A list's top is its originY, which need not be 0: a header above the first row can make
        // it negative.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
    }

  private:
    // The language is set before the app is made, and the clock after it, because the client that
    // holds the time belongs to the new view.
    void givenApp(const QString& language) {
        useLanguage(language);
        givenSignedInApp();
        m_view->client().now = kNow;
    }
    // The language counts only when no app exists yet; after givenApp the argument changes
    // nothing. Warnings are collected from before the mount, so those raised while the page loads
    // are included.
    void openCalendar(const QString& language) {
        if (!m_view) givenApp(language);
        collectWarnings();
        m_window = m_view->mountOnMorePage(QSize(1000, 800), QStringLiteral("openCalendar"),
                                           QStringLiteral("calendarScreen"));
        QVERIFY(m_window);
        QTRY_VERIFY(item("calendarGrid"));
    }
    QQuickItem *fillOf(QQuickItem *cell) const {
        return findAny(cell, QStringLiteral("calendarDayFill"));
    }
    // Keeps only lines that contain "Calendar", with that capital, so warnings that do not mention
    // it cannot fail these tests.
    QStringList ourWarnings() {
        QStringList ours;
        for (const QString& line : m_warnings->takeAll()) {
            if (line.contains(QLatin1String("Calendar"))) ours.append(line);
        }
        return ours;
    }
};

KORVALT_TEST_MAIN(TestCalendarViews)

}  // namespace tst_calendar_views
#include "tst_calendar_views.moc"
