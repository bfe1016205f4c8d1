// The task form, the timer bar, the file row and the task card in the running
// app: the form's tabs and body height, the note's counter, the bar without,
// with a running and with a paused timer, a file row without its delete
// button and one being saved, the overview's facts card holding all its rows,
// checklist text typed but not added across the form's tabs, and the card's
// timer tip after a start and a stop.
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_task_sheets {

namespace {

// The saved project, the tasks, the time entry and the timer share this uuid, which is how the app
// joins them.
const QString kProject = QStringLiteral("11111111-1111-4111-8111-111111111111");

}  // namespace

// Each test mounts its own signed-in app, finds controls by object name and checks either what is
// drawn or what reached the repositories. cleanup() then drops what a test can leave behind: a
// timer, the window with its view, and the language.
class TestTaskSheets : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void cleanup() {
        // Qt Test runs cleanup() after a failed test too, so a timer may still be running here. It
        // is discarded, and the discard awaited, while the app it belongs to is still mounted.
        if (timerProvider().hasTimer()) waitForTask(timerProvider().discard());
        m_window = nullptr;
        m_view.reset();
        useLanguage(QStringLiteral("en"));
    }

    void theFormShowsThreeTabsInAFixedBody();
    void eachChipSetsTheValueItNames();
    void theTimerBarFollowsTheTimer();
    void aFileRowHasNoDeleteUnlessDeletable();
    void theOverviewCardHoldsEveryFact();
    void aFileBeingSavedShowsASpinnerAndTakesNoSecondSave();
    void checklistTextTypedButNotAddedSurvivesATabChange();
    void theTileTimerTipSaysWhatTheButtonDoes_data();
    void theTileTimerTipSaysWhatTheButtonDoes();

  private:
    // The height is fixed at 800 because the form's body height is checked as a share of it; only
    // the width varies between tests.
    void mount(int width = 900) {
        useLanguage(QStringLiteral("en"));
        givenSignedInApp();
        QVERIFY(mountApp(QSize(width, 800)));
    }
    // Waits until the named item of a sheet lies inside the window and the
    // sheet has stopped sliding.
    void waitInWindow(const QString& name) {
        QTRY_VERIFY(item(name));
        // Compares the item's bottom edge with the window's: in the 800 px window an item 40 px
        // high at y 770 ends at 810 and is waited for, at 760 it passes. The item is looked up
        // again on each poll.
        QTRY_VERIFY(item(name)->mapToScene(QPointF(0, item(name)->height())).y() <=
                    m_window->height());
        // The bottom edge can be inside the window before the slide has ended, and a click aimed
        // at a moving item can miss it.
        QTest::qWait(400);
    }
};

void TestTaskSheets::theFormShowsThreeTabsInAFixedBody() {
    mount();
    homeTabProvider().setTab(2);
    QTRY_VERIFY(item("tasksFab"));
    clickItem(m_window, item("tasksFab"));
    QTRY_VERIFY(item("taskFormSheet"));
    QTRY_VERIFY(item("taskTitleField"));
    QVERIFY(!item("overviewToggle"));  // a new task has no overview
    QQuickItem *body = item("taskFormBody");
    QVERIFY(body);
    // 800 * 0.56 is 448 px. The same value is compared again after the switch to the second tab,
    // which shows that the height does not come from the page's content.
    QCOMPARE(body->height(), 800 * 0.56);

    // The note's counter shows from 1,600 characters on.
    QQuickItem *note = findAny(item("taskFormSheet"), "limitedArea");
    QVERIFY(note);
    // The text is set as a property, not typed, so both sides of the limit take one step each:
    // 1,599 letters leave the counter out, one more brings it.
    note->setProperty("text", QString(1599, u'a'));
    QVERIFY(!item("noteCounter"));
    note->setProperty("text", QString(1600, u'a'));
    QTRY_VERIFY(item("noteCounter"));
    QCOMPARE(item("noteCounter")->property("text").toString(), QStringLiteral("1600/2000"));

    QQuickItem *tabs = item("taskFormTabs");
    // Calling the tabs' "changed" by name switches the page without a click. Index 0 is the page
    // with the title, 1 the one with the estimate, 2 the one with the checklist and the
    // attachments.
    QMetaObject::invokeMethod(tabs, "changed", Q_ARG(int, 1));
    QTRY_VERIFY(item("taskEstimateField"));
    QVERIFY(!item("taskTitleField"));
    QCOMPARE(item("taskFormBody")->height(), 800 * 0.56);
    QMetaObject::invokeMethod(tabs, "changed", Q_ARG(int, 2));
    QTRY_VERIFY(item("checklistInput"));
    QVERIFY(item("taskAttachmentsSection"));
}

// The priority, status and repeat chips: the one tapped is the form's value,
// and shows as chosen; a repeat other than none brings its hint.
void TestTaskSheets::eachChipSetsTheValueItNames() {
    mount();
    homeTabProvider().setTab(2);
    QTRY_VERIFY(item("tasksFab"));
    clickItem(m_window, item("tasksFab"));
    // The chips are clicked by position, so the sheet must stand still first; the last status chip
    // being inside the window stands for the whole row.
    waitInWindow("statusChip3");
    // The form's own state is read next to the chips' "selected", so a chip that looks chosen but
    // stores another value fails, and so does the reverse.
    QObject *form = item("taskFormSheet")->property("formState").value<QObject *>();
    QVERIFY(form);
    QVERIFY(item("priorityChip1")->property("selected").toBool());  // medium by default
    clickItem(m_window, item("priorityChip3"));
    clickItem(m_window, item("statusChip2"));
    // A chip's number must lead to the right enum value: priority chip 3 to urgent, status chip 2
    // to blocked. Chips shifted by one place would fail here.
    QCOMPARE(form->property("priority").toInt(), int(TaskPriority::urgent));
    QCOMPARE(form->property("status").toInt(), int(TaskStatus::blocked));
    QVERIFY(item("priorityChip3")->property("selected").toBool());
    QVERIFY(!item("priorityChip1")->property("selected").toBool());
    QVERIFY(item("statusChip2")->property("selected").toBool());

    QMetaObject::invokeMethod(item("taskFormTabs"), "changed", Q_ARG(int, 1));
    // The repeat chips come with the second tab. The form state stays the same object across the
    // change, so the pointer taken above is still read below.
    waitInWindow("repeatChip3");
    QVERIFY(item("repeatChip0")->property("selected").toBool());
    QVERIFY(!item("repeatHint"));
    clickItem(m_window, item("repeatChip2"));
    // The value must be there as soon as the click returns; the hint is a new item that may take a
    // few turns of the event loop, so it is polled.
    QCOMPARE(form->property("repeat").toInt(), int(TaskRepeat::weekly));
    QTRY_VERIFY(item("repeatHint"));
    QVERIFY(item("repeatChip2")->property("selected").toBool());
}

// Takes one timer through start, pause and discard and reads the bar after each step. The timer is
// started without a task, so the bar shows the project's title.
void TestTaskSheets::theTimerBarFollowsTheTimer() {
    mount(600);
    QVERIFY(!item("activeTimerBar"));
    Project p;
    p.uuid = kProject;
    p.title = QStringLiteral("Website");
    // Saved before the start, because the timer is given only the uuid and the bar needs a title
    // to show for it.
    projectsRepoProvider().save(p);
    auto *timer = &timerProvider();
    waitForTask(timer->start(kProject, std::nullopt));
    QTRY_VERIFY(item("activeTimerBar"));
    QTRY_COMPARE(item("timerTitle")->property("text").toString(), QStringLiteral("Website"));
    waitForTask(timer->pause());
    QTRY_COMPARE(item("timerTitle")->property("text").toString(),
                 QStringLiteral("Website · ") + Localization::text("timer.paused"));
    // Read without polling: the title above has already changed to its paused form, so the bar has
    // taken in the new state.
    QCOMPARE(item("activeTimerBar")->property("color").value<QColor>(), QColor("#8D99AE"));
    waitForTask(timer->discard());
    QTRY_VERIFY(!item("activeTimerBar"));
}

void TestTaskSheets::aFileRowHasNoDeleteUnlessDeletable() {
    mount();
    // Uses the engine of the running window, so the tiles find the same modules as the app's own
    // QML. The URL given with the source only names it for errors and relative paths; nothing is
    // loaded from it.
    QQmlComponent component(qmlEngine(m_window->contentItem()));
    component.setData(
        "import QtQuick\nimport Korvalt.Kit\nItem { width: 400; height: 120\n"
        "  AttachmentTile { objectName: \"plain\"; width: 400; attachment: ({uuid: \"a\", name: "
        "\"a.txt\", mime: \"text/plain\", size: 12}) }\n"
        "  AttachmentTile { objectName: \"removable\"; y: 60; width: 400; deletable: true;"
        " attachment: ({uuid: \"b\", name: \"b.txt\", mime: \"text/plain\", size: 12}) }\n}",
        QUrl(QStringLiteral("qrc:/test/tiles.qml")));
    std::unique_ptr<QObject> made(component.create());
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(made.get());
    // A created item has no visual parent and so belongs to no window until it gets one. This does
    // not hand over ownership: the unique_ptr still destroys it when the test returns, before
    // cleanup() resets the view.
    root->setParentItem(m_window->contentItem());
    QQuickItem *plain = findVisible(root, "plain");
    QQuickItem *removable = findVisible(root, "removable");
    QVERIFY(plain && removable);
    // The save button is looked for first: it shows that the tile is built, so a missing delete
    // button is not just a tile still empty.
    QVERIFY(findVisible(plain, "attachmentSave"));
    QVERIFY(!findVisible(plain, "attachmentDelete"));
    QVERIFY(findVisible(removable, "attachmentDelete"));
}

// The server's reply is held back to keep the tile in its saving state while it is checked. Once
// released, the reply is a 500: the spinner must go, the button must work again and the failure
// must be shown.
void TestTaskSheets::aFileBeingSavedShowsASpinnerAndTakesNoSecondSave() {
    mount();
    const QString file = QStringLiteral("99999999-9999-4999-8999-999999999999");
    FakeHttpTransport& server = m_view->client().fake();
    server.setHandler([](const HttpRequest&) { return HttpResponse::reply(500, "{}"); });
    server.hold(QStringLiteral("attachments/") + file);
    QQmlComponent component(qmlEngine(m_window->contentItem()));
    component.setData(
        "import QtQuick\nimport Korvalt.Kit\nItem { width: 400; height: 60\n"
        "  AttachmentTile { objectName: \"tile\"; width: 400; attachment: ({uuid: \"" +
            file.toLatin1() + "\", name: \"brief.pdf\", mime: \"application/pdf\", size: 12}) }\n}",
        QUrl(QStringLiteral("qrc:/test/saving.qml")));
    std::unique_ptr<QObject> made(component.create());
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(made.get());
    root->setParentItem(m_window->contentItem());
    QQuickItem *save = findVisible(root, "attachmentSave");
    QVERIFY(save);
    QVERIFY(save->isEnabled());
    QVERIFY(!findVisible(root, "attachmentSaving"));

    clickItem(m_window, save);
    // One waiting request means the save has reached the server and is held there, so the saving
    // state cannot end before release().
    QTRY_COMPARE(server.waiting(), 1);
    QTRY_VERIFY(findVisible(root, "attachmentSaving"));
    QVERIFY(!save->isEnabled());
    // A second tap, on the button or the row, while it saves asks nothing more.
    clickItem(m_window, save);
    clickItem(m_window, findVisible(root, "tile"));
    // A request that should not come cannot be polled for, so a second one is given 50 ms to turn
    // up before the count.
    QTest::qWait(50);
    QCOMPARE(server.requestsTo(QStringLiteral("attachments/") + file).size(), 1);

    server.release();
    QTRY_VERIFY(!findVisible(root, "attachmentSaving"));
    QVERIFY(save->isEnabled());
    QTRY_VERIFY(showsText(m_window->contentItem(), Localization::text("tasks.attachment_failed")));
    // The toast host outlives this window; the next test starts without it.
    QTRY_VERIFY_WITH_TIMEOUT(
        !showsText(m_window->contentItem(), Localization::text("tasks.attachment_failed")), 8000);
}

void TestTaskSheets::theOverviewCardHoldsEveryFact() {
    mount();
    Project p;
    p.uuid = kProject;
    p.title = QStringLiteral("Website");
    projectsRepoProvider().save(p);
    // Every fact shows: project, due date, estimate and tracked time.
    TaskItem task;
    task.uuid = QStringLiteral("33333333-3333-4333-8333-333333333333");
    task.title = QStringLiteral("Header");
    task.projectUuid = kProject;
    task.dueAt = QDateTime::currentDateTime().addDays(2);
    task.estimateMinutes = 90;
    tasksRepoProvider().save(task);
    TimeEntry entry;
    entry.uuid = QStringLiteral("44444444-4444-4444-8444-444444444444");
    entry.projectUuid = kProject;
    // This ties the tracked hour to the task and not just to its project; the tracked time fact
    // depends on it.
    entry.taskUuid = task.uuid;
    entry.startedAt = QDateTime::currentDateTime().addDays(-1);
    entry.durationSeconds = 3600;
    timeEntriesRepoProvider().save(entry);

    QQmlComponent component(qmlEngine(m_window->contentItem()));
    // A small QtObject passes the call on to TaskSheets from QML. The uuid under "existing" opens
    // the form on the saved task, which has an overview where a new one has none.
    component.setData(
        "import QtQuick\nimport Korvalt.Tasks\nQtObject { function open(context, uuid) {"
        " TaskSheets.showTaskForm(context, {existing: uuid}) } }",
        QUrl(QStringLiteral("qrc:/test/opener.qml")));
    std::unique_ptr<QObject> opener(component.create());
    QVERIFY2(opener, qPrintable(component.errorString()));
    // A QML function with untyped parameters takes QVariants, so both arguments are wrapped as
    // such to match its signature.
    QMetaObject::invokeMethod(opener.get(), "open",
                              Q_ARG(QVariant, QVariant::fromValue(m_window->contentItem())),
                              Q_ARG(QVariant, task.uuid));
    QTRY_VERIFY(item("overviewToggle"));
    QMetaObject::invokeMethod(item("overviewToggle"), "clicked");
    // The first fact not inside the card's padding, or nothing.
    const auto outside = [this]() -> QString {
        // Looked up again on each call, since the polls below run while the card is still being
        // laid out or changes language.
        QQuickItem *card = item(QStringLiteral("overviewFacts"));
        if (!card) return QStringLiteral("no facts card");
        const QList<QQuickItem *> values = allVisible(card, QStringLiteral("factValue"));
        // Counted before the positions are checked, because a fact that is missing altogether
        // could not be found outside the card.
        if (values.size() != 4) return QStringLiteral("%1 facts").arg(values.size());
        const qreal padding = card->property("padding").toReal();
        for (QQuickItem *value : values) {
            const QRectF at = value->mapRectToItem(card, value->boundingRect());
            // With a padding of 12 in a card 100 px high, a fact may reach from 11.5 to 88.5; one
            // drawn at 70 to 90 is reported. The half pixel allows for rounding.
            if (at.top() < padding - 0.5 || at.bottom() > card->height() - padding + 0.5)
                return QStringLiteral("a fact at %1..%2 in a card of %3")
                    .arg(at.top())
                    .arg(at.bottom())
                    .arg(card->height());
        }
        return {};
    };
    QTRY_VERIFY2(outside().isEmpty(), qPrintable(outside()));
    // Persian lines stand taller; the card grows with them.
    useLanguage(QStringLiteral("fa"));
    QTRY_VERIFY2(outside().isEmpty(), qPrintable(outside()));
    useLanguage(QStringLiteral("en"));
}

// "Book the room" is added and "Call back" only typed. Leaving the tab removes the input and
// coming back builds it again, so the typed text has to be kept outside it; saving must still
// store only the added entry.
void TestTaskSheets::checklistTextTypedButNotAddedSurvivesATabChange() {
    mount();
    homeTabProvider().setTab(2);
    QTRY_VERIFY(item("tasksFab"));
    clickItem(m_window, item("tasksFab"));
    waitInWindow(QStringLiteral("taskSaveButton"));
    // A failed check inside waitInWindow() returns from that helper alone, so the test has to stop
    // here itself.
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY(item("taskTitleField")->hasActiveFocus());
    typeText(m_window, QStringLiteral("Launch"));
    QQuickItem *tabs = item("taskFormTabs");
    QMetaObject::invokeMethod(tabs, "changed", Q_ARG(int, 2));
    QTRY_VERIFY(item("checklistInput"));
    clickItem(m_window, item("checklistInput"));
    QTRY_VERIFY(item("checklistInput")->hasActiveFocus());
    typeText(m_window, QStringLiteral("Book the room"));
    clickItem(m_window, item("checklistAdd"));
    // The field empties once the entry is added. Typing before that would join the two texts into
    // one.
    QTRY_COMPARE(item("checklistInput")->property("text").toString(), QString());
    clickItem(m_window, item("checklistInput"));
    typeText(m_window, QStringLiteral("Call back"));

    QMetaObject::invokeMethod(tabs, "changed", Q_ARG(int, 0));
    // Waits until the input is really gone; otherwise the next check could find the old one and
    // prove nothing.
    QTRY_VERIFY(!item("checklistInput"));
    QMetaObject::invokeMethod(tabs, "changed", Q_ARG(int, 2));
    QTRY_VERIFY(item("checklistInput"));
    QCOMPARE(item("checklistInput")->property("text").toString(), QStringLiteral("Call back"));

    clickItem(m_window, item("taskSaveButton"));
    QTRY_VERIFY(!item("taskFormSheet"));
    const auto saved = tasksRepoProvider().items();
    QCOMPARE(saved.size(), std::size_t(1));
    QCOMPARE(saved.front().checklist,
             (QList<ChecklistItem>{{QStringLiteral("Book the room"), false}}));
}

void TestTaskSheets::theTileTimerTipSaysWhatTheButtonDoes_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("board");
    QTest::newRow("en, list") << "en" << false;
    QTest::newRow("fa, list") << "fa" << false;
    QTest::newRow("en, board") << "en" << true;
    QTest::newRow("fa, board") << "fa" << true;
}

void TestTaskSheets::theTileTimerTipSaysWhatTheButtonDoes() {
    QFETCH(QString, language);
    QFETCH(bool, board);
    // Set before mounting, so the app comes up in the view under test. The language is set after
    // it, because mount() switches to English.
    tasksViewProvider().setView(board ? TasksView::Board : TasksView::Today);
    mount();
    useLanguage(language);
    Project p;
    p.uuid = kProject;
    p.title = QStringLiteral("Website");
    projectsRepoProvider().save(p);
    TaskItem task;
    task.uuid = QStringLiteral("33333333-3333-4333-8333-333333333333");
    task.title = QStringLiteral("Header");
    task.projectUuid = kProject;
    tasksRepoProvider().save(task);
    homeTabProvider().setTab(2);
    QTRY_VERIFY(item("taskStartTimer"));
    const QString start = Localization::text("timer.start");
    const QString stop = Localization::text("timer.stop");
    // Kept as a point, not an item: once the timer runs, the button there goes by the name
    // taskStopTimer, and the pointer must come back to the same spot.
    const QPoint at = item("taskStartTimer")
                          ->mapToScene(QPointF(item("taskStartTimer")->width() / 2,
                                               item("taskStartTimer")->height() / 2))
                          .toPoint();
    // The pointer comes in from elsewhere, after any tip there has gone.
    const auto hover = [this, at] {
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() - 10));
        QTRY_VERIFY(!showsText(m_window->contentItem(), Localization::text("timer.start")));
        QTRY_VERIFY(!showsText(m_window->contentItem(), Localization::text("timer.stop")));
        QTest::qWait(300);
        QTest::mouseMove(m_window, at);
    };

    hover();
    QTRY_VERIFY(showsText(m_window->contentItem(), start));
    QVERIFY(!showsText(m_window->contentItem(), stop));

    // A task with a project starts at once, here with a click quicker than
    // the tip's delay; the pointer stays on the button.
    hover();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    QTRY_VERIFY(timerProvider().hasTimer());
    QTRY_VERIFY(item("taskStopTimer"));
    QTRY_VERIFY(showsText(m_window->contentItem(), stop));
    QVERIFY(!showsText(m_window->contentItem(), start));
    // A tip still pending from the hover before the click would have come up by now; the text must
    // still be the one for stopping.
    QTest::qWait(800);
    QVERIFY(showsText(m_window->contentItem(), stop));
    QVERIFY(!showsText(m_window->contentItem(), start));
    hover();
    QTRY_VERIFY(showsText(m_window->contentItem(), stop));
    QVERIFY(!showsText(m_window->contentItem(), start));

    // Stopping goes through its sheet; back on the button it offers a start.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    waitInWindow(QStringLiteral("stopSheetStop"));
    clickItem(m_window, item("stopSheetStop"));
    QTRY_VERIFY(!timerProvider().hasTimer());
    // The stop sheet has to be closed and gone before hovering again, or it could lie between the
    // pointer and the card's button.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QTRY_VERIFY(!item("timerStopSheet"));
    QTRY_VERIFY(item("taskStartTimer"));
    hover();
    QTRY_VERIFY(showsText(m_window->contentItem(), start));
    QVERIFY(!showsText(m_window->contentItem(), stop));
    // cleanup() does not reset the chosen view, so it is put back here for what runs next.
    tasksViewProvider().setView(TasksView::Today);
}

KORVALT_TEST_MAIN(TestTaskSheets)

}  // namespace tst_task_sheets
#include "tst_task_sheets.moc"
