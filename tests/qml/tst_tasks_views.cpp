// The tasks tab in the running app: its empty state, the today and all
// views' section headers as tasks move between sections, dragging cards across
// the board in en and fa with the edge scroll, a card held still while the
// board scrolls under it, a tap on a board card, swiping a card away, the
// export sheet's choices, and a card's menu as the card is handed to another
// task scrolled in.
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/theme/app_theme.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "features/tasks/task_filter.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace tst_tasks_views {

using namespace Qt::StringLiterals;

namespace {

const QString kProject = QStringLiteral("11111111-1111-4111-8111-111111111111");

QString uuidOf(int i) {
    return QStringLiteral("22222222-2222-4222-8222-%1").arg(i, 12, 10, QLatin1Char('0'));
}

TaskItem givenTask(int i, TaskStatus status, const QString& title) {
    TaskItem t;
    t.uuid = uuidOf(i);
    t.title = title;
    t.status = status;
    t.dueAt = QDateTime::currentDateTime();
    t.createdAt = QDateTime::currentDateTime().addDays(-1);
    if (status == TaskStatus::done) t.doneAt = QDateTime::currentDateTime();
    tasksRepoProvider().save(t);
    return t;
}

void collectSections(QQuickItem *item, QList<QQuickItem *>& out) {
    if (!item->isVisible()) return;
    if (item->objectName() == QLatin1String("sectionHeader") ||
        item->objectName().startsWith(QLatin1String("task-")))
        out.append(item);
    else
        for (QQuickItem *child : item->childItems()) collectSections(child, out);
}

// What a list draws, top to bottom: each card's uuid with the text of the
// last header drawn above it ("" before the first).
QList<QPair<QString, QString>> drawnSections(QQuickItem *list) {
    QList<QQuickItem *> shown;
    collectSections(list, shown);
    std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QList<QPair<QString, QString>> out;
    QString header;
    for (QQuickItem *item : shown) {
        if (item->objectName() == QLatin1String("sectionHeader"))
            header = item->property("text").toString();
        else
            out.append({header, item->objectName().mid(5)});
    }
    return out;
}

// The same as its model says: each row's uuid under its section's title.
QList<QPair<QString, QString>> modelSections(QQuickItem *list) {
    auto *model = qvariant_cast<QAbstractItemModel *>(list->property("model"));
    const int uuid = model->roleNames().key("uuid");
    const int title = model->roleNames().key("sectionTitle");
    QList<QPair<QString, QString>> out;
    for (int row = 0; row < model->rowCount(); ++row)
        out.append({model->index(row, 0).data(title).toString(),
                    model->index(row, 0).data(uuid).toString()});
    return out;
}

QPoint centre(QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Every status menu the window shows now, by its first entry.
int openStatusMenus(QQuickWindow *window) {
    return int(allVisible(window->contentItem(), QStringLiteral("statusEntry0")).size());
}

// The task cards a list shows whole in its viewport, top to bottom.
QList<QQuickItem *> cardsInView(QQuickItem *list) {
    QList<QQuickItem *> cards;
    QList<QQuickItem *> pending{list};
    while (!pending.isEmpty()) {
        QQuickItem *at = pending.takeLast();
        if (!at->isVisible()) continue;
        if (at->objectName().startsWith(QLatin1String("task-"))) {
            const QRectF box = at->mapRectToItem(list, QRectF(0, 0, at->width(), at->height()));
            if (box.top() >= 0 && box.bottom() <= list->height()) cards.append(at);
            continue;
        }
        pending.append(at->childItems());
    }
    std::sort(cards.begin(), cards.end(), [list](QQuickItem *a, QQuickItem *b) {
        return a->mapToItem(list, QPointF()).y() < b->mapToItem(list, QPointF()).y();
    });
    return cards;
}

// A turn of the mouse wheel at a point of the window, down the list under it.
void wheelDown(QQuickWindow *window, QPointF at) {
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

// Every contentY a flickable takes, in order.
class ContentYTrail : public QObject {
    Q_OBJECT
  public:
    explicit ContentYTrail(QQuickItem *flickable) : m_flickable(flickable) {
        connect(flickable, SIGNAL(contentYChanged()), this, SLOT(note()));
    }
    QList<qreal> seen;

  private slots:
    void note() {
        if (m_flickable) seen.append(m_flickable->property("contentY").toReal());
    }

  private:
    QPointer<QQuickItem> m_flickable;
};

}  // namespace

class TestTasksViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void cleanup() {
        m_window = nullptr;
        m_view.reset();
        useLanguage(QStringLiteral("en"));
    }

    void anEmptyRepositoryShowsOnlyTheEmptyStateAndTheButton();
    void everyHeaderNamesTheSectionOfTheCardsUnderItAsTasksMove_data() { languageRows(); }
    void everyHeaderNamesTheSectionOfTheCardsUnderItAsTasksMove();
    void theAllViewOpensOnItsCountersEachTime();
    void aListAtItsTopStaysThereWhenItsFirstCardLeaves_data();
    void aListAtItsTopStaysThereWhenItsFirstCardLeaves();
    void aHeldCardDraggedToAnotherColumnTakesItsStatus_data();
    void aHeldCardDraggedToAnotherColumnTakesItsStatus();
    void holdingACardNearTheRightEdgeScrollsTowardIt_data();
    void holdingACardNearTheRightEdgeScrollsTowardIt();
    void aCardHeldStillWhileTheBoardScrollsLandsOnTheColumnUnderIt_data();
    void aCardHeldStillWhileTheBoardScrollsLandsOnTheColumnUnderIt();
    void aTapOnABoardCardReachesWhatLiesUnderIt_data();
    void aTapOnABoardCardReachesWhatLiesUnderIt();
    void aSwipedCardAsksThenDeletesWithUndo();
    void aStatusMenuEntryGivesTheCardItsStatus_data();
    void aStatusMenuEntryGivesTheCardItsStatus();
    void aCardsTitleStandsAtTheCardsStart_data();
    void aCardsTitleStandsAtTheCardsStart();
    void theExportSheetOffersItsThreeChoices_data();
    void theExportSheetOffersItsThreeChoices();
    void aCardScrolledAwayLeavesNoMenuOpenAndComesBackForAnotherTask_data();
    void aCardScrolledAwayLeavesNoMenuOpenAndComesBackForAnotherTask();
    void eachBoardColumnsTitleAndCountStandApartInItsHeader_data() { languageRows(); }
    void aLiftedCardDrawsItsWholeTaskInsideItself_data() { languageRows(); }
    void aLiftedCardDrawsItsWholeTaskInsideItself();
    void theListTurnedByTheWheelNeverGoesBackTowardItsStart_data();
    void theListTurnedByTheWheelNeverGoesBackTowardItsStart();
    void eachBoardColumnsTitleAndCountStandApartInItsHeader();

  private:
    void mount(const QString& language);
    void hold(QQuickItem *card);
    void moveTo(QPoint from, QPoint to);
    // The status of the board column under a point of the window, or -1.
    int columnStatusAt(QPoint point) const;
};

void TestTasksViews::mount(const QString& language) {
    useLanguage(language);
    givenSignedInApp();
}

void TestTasksViews::hold(QQuickItem *card) {
    QTest::mousePress(m_window, Qt::LeftButton, {}, centre(card));
    QTest::qWait(650);
}

void TestTasksViews::moveTo(QPoint from, QPoint to) {
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(m_window, from + (to - from) * step / 12);
        QTest::qWait(16);
    }
}

int TestTasksViews::columnStatusAt(QPoint point) const {
    for (int status = 0; status < 4; ++status) {
        QQuickItem *column = item("boardColumn" + QString::number(status));
        if (column && column->contains(column->mapFromScene(point))) return status;
    }
    return -1;
}

void TestTasksViews::anEmptyRepositoryShowsOnlyTheEmptyStateAndTheButton() {
    mount(QStringLiteral("en"));
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, QStringLiteral("tasksEmpty")));
    QVERIFY(item("tasksFab"));
    QVERIFY(!item("tasksSearch"));
    QVERIFY(!item("tasksExport"));
    QVERIFY(!item("taskFilterBar"));
    QVERIFY(!item("tasksNoFilterMatch"));

    // The first task brings the search, the filter card and the view.
    givenTask(1, TaskStatus::todo, QStringLiteral("Logo"));
    QTRY_VERIFY(item("tasksSearch"));
    QVERIFY(item("taskFilterBar"));
    QVERIFY(!item("tasksEmpty"));
    QTRY_VERIFY(item("task-" + uuidOf(1)));
}

// A task without a date given today's date and a weekly repeat, then ticked
// done: its next occurrence goes under "upcoming", the done one under "done",
// and no header keeps the title of the section that was drawn there before;
// then the filter's custom period and the all view, read the same way.
void TestTasksViews::everyHeaderNamesTheSectionOfTheCardsUnderItAsTasksMove() {
    QFETCH(QString, language);
    mount(language);
    TaskItem later = givenTask(1, TaskStatus::todo, QStringLiteral("Brochure"));
    later.dueAt.reset();
    tasksRepoProvider().save(later);
    TaskItem due = givenTask(2, TaskStatus::todo, QStringLiteral("Invoice run"));
    due.dueAt = DeviceClock::now().addSecs(30);
    tasksRepoProvider().save(due);
    TaskItem overdue = givenTask(3, TaskStatus::todo, QStringLiteral("Tax form"));
    overdue.dueAt = DeviceClock::now().addDays(-3);
    tasksRepoProvider().save(overdue);
    QVERIFY(mountTab(QSize(900, 1000), HomeTab::Tasks, QStringLiteral("tasksToday")));
    QQuickItem *today = item("tasksToday");
    const auto t = [](const char *key) { return Localization::text(QString::fromLatin1(key)); };
    using Drawn = QList<QPair<QString, QString>>;
    QTRY_COMPARE(drawnSections(today), modelSections(today));
    QTRY_COMPARE(drawnSections(today), (Drawn{{t("tasks.overdue_section"), uuidOf(3)},
                                              {t("tasks.today_section"), uuidOf(2)},
                                              {t("tasks.no_date_section"), uuidOf(1)}}));

    later.dueAt = DeviceClock::now().addSecs(60);
    later.repeat = TaskRepeat::weekly;
    tasksRepoProvider().save(later);
    QTRY_COMPARE(drawnSections(today).size(), 3);
    QTRY_COMPARE(drawnSections(today), modelSections(today));
    for (const auto& [header, uuid] : drawnSections(today))
        QVERIFY2(header != t("tasks.no_date_section"), qPrintable(uuid));

    // Ticked done with the mouse: the done card and its next occurrence.
    QQuickItem *tick = findVisible(item("task-" + uuidOf(1)), "taskDone");
    QVERIFY(tick);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(tick));
    QTRY_COMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, TaskStatus::done);
    QTRY_COMPARE(drawnSections(today).size(), 4);
    QTRY_COMPARE(drawnSections(today), modelSections(today));
    const Drawn drawn = drawnSections(today);
    QCOMPARE(drawn.first(), (QPair<QString, QString>{t("tasks.overdue_section"), uuidOf(3)}));
    QCOMPARE(drawn[1], (QPair<QString, QString>{t("tasks.today_section"), uuidOf(2)}));
    QCOMPARE(drawn[2].first, t("tasks.upcoming_section"));
    QVERIFY(drawn[2].second != uuidOf(1));  // the next occurrence
    QCOMPARE(drawn[3], (QPair<QString, QString>{t("tasks.done_section"), uuidOf(1)}));

    // The custom period, then the all view: open cards under no header,
    // the done one under "done".
    QQuickItem *filter = item("taskFilterBar");
    QVERIFY(filter);
    filter->setProperty("expanded", true);
    QTRY_VERIFY(item(QStringLiteral("taskPeriod%1").arg(int(TaskPeriod::custom))));
    QMetaObject::invokeMethod(item(QStringLiteral("taskPeriod%1").arg(int(TaskPeriod::custom))),
                              "clicked");
    QTest::qWait(100);
    if (item("tasksToday")) QTRY_COMPARE(drawnSections(today), modelSections(today));
    QMetaObject::invokeMethod(filter, "clear");
    tasksViewProvider().setView(TasksView::All);
    QTRY_VERIFY(item("tasksAll"));
    QQuickItem *all = item("tasksAll");
    QTRY_COMPARE(drawnSections(all).size(), 4);
    QCOMPARE(drawnSections(all), modelSections(all));
    QCOMPARE(drawnSections(all).last(),
             (QPair<QString, QString>{t("tasks.done_section"), uuidOf(1)}));
    QCOMPARE(drawnSections(all).first().first, QString());
}

// Today, all, today, all: each time the all view opens with its counters
// card in view at the top of the list.
void TestTasksViews::theAllViewOpensOnItsCountersEachTime() {
    mount(QStringLiteral("en"));
    for (int i = 1; i <= 12; ++i) givenTask(i, i % 3 ? TaskStatus::todo : TaskStatus::done, "Task");
    QVERIFY(mountApp(QSize(900, 800), {.tab = HomeTab::Tasks}));
    for (int round = 0; round < 2; ++round) {
        tasksViewProvider().setView(TasksView::Today);
        QTRY_VERIFY(item("tasksToday"));
        tasksViewProvider().setView(TasksView::All);
        QTRY_VERIFY(item("tasksCounters"));
        QQuickItem *list = item("tasksAll");
        QQuickItem *counters = item("tasksCounters");
        const auto gap = [list, counters] {
            return counters->mapToScene(QPointF()).y() - list->mapToScene(QPointF()).y();
        };
        QTRY_VERIFY2(qAbs(gap()) < 2, qPrintable(QStringLiteral("round %1: the counters %2 px "
                                                                "below the list's top")
                                                     .arg(round)
                                                     .arg(gap())));
    }
}

void TestTasksViews::aListAtItsTopStaysThereWhenItsFirstCardLeaves_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("tickedInToday");
    for (const char *language : {"en", "fa"}) {
        QTest::addRow("%s, ticked in the all view", language)
            << QString::fromLatin1(language) << false;
        QTest::addRow("%s, ticked in today while the all view waits", language)
            << QString::fromLatin1(language) << true;
    }
}

// The first card of the all view ticked done with the mouse (it moves to the
// done ones at the end): a list nobody scrolled still opens on its counters,
// not on the card that came second with the counters cut off above it.
void TestTasksViews::aListAtItsTopStaysThereWhenItsFirstCardLeaves() {
    QFETCH(QString, language);
    QFETCH(bool, tickedInToday);
    mount(language);
    for (int i = 1; i <= 30; ++i) {
        TaskItem task = givenTask(i, i % 3 ? TaskStatus::todo : TaskStatus::done,
                                  QStringLiteral("Task %1").arg(i));
        task.dueAt = DeviceClock::now().addDays(i % 3 ? -40 + i : 5);
        tasksRepoProvider().save(task);
    }
    QVERIFY(mountApp(QSize(900, 800), {.tab = HomeTab::Tasks}));
    tasksViewProvider().setView(TasksView::All);
    QTRY_VERIFY(item("tasksCounters"));
    QQuickItem *list = item("tasksAll");
    QVERIFY(list);
    QTRY_VERIFY(list->property("atYBeginning").toBool());
    // The card at the top of the list, under the counters.
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = findVisible(item("task-" + uuidOf(1)), "taskDone")));
    if (tickedInToday) {
        tasksViewProvider().setView(TasksView::Today);
        QTRY_VERIFY(item("tasksToday"));
        QTRY_VERIFY((first = findVisible(item("task-" + uuidOf(1)), "taskDone")));
    }
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(first));
    QTRY_COMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, TaskStatus::done);
    if (tickedInToday) tasksViewProvider().setView(TasksView::All);
    QTRY_VERIFY(item("tasksCounters"));
    list = item("tasksAll");
    QQuickItem *counters = item("tasksCounters");
    const auto gap = [list, counters] {
        return counters->mapToScene(QPointF()).y() - list->mapToScene(QPointF()).y();
    };
    QTest::qWait(200);
    QTRY_VERIFY2(qAbs(gap()) < 2,
                 qPrintable(QStringLiteral("the counters %1 px below the list's top").arg(gap())));
    QVERIFY(list->property("atYBeginning").toBool());
    // The second card is now the first, right under the counters.
    QQuickItem *second = item("task-" + uuidOf(2));
    QVERIFY(second);
    QVERIFY2(second->mapToScene(QPointF()).y() >=
                 counters->mapToScene(QPointF()).y() + counters->height() - 1,
             "the first card stands over the counters");
}

void TestTasksViews::aCardsTitleStandsAtTheCardsStart_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("view");
    for (const char *language : {"en", "fa"}) {
        for (const auto& [name, title] : {std::pair{"Latin", u"Logo for the shop"_s},
                                          std::pair{"Persian", u"لوگوی فروشگاه"_s}}) {
            for (const auto& [where, view] :
                 {std::pair{"today", TasksView::Today}, std::pair{"board", TasksView::Board},
                  std::pair{"all", TasksView::All}}) {
                QTest::addRow("%s, %s title, %s", language, name, where)
                    << QString::fromLatin1(language) << title << int(view);
            }
        }
    }
}

// The title follows the layout's direction, not its own text's.
void TestTasksViews::aCardsTitleStandsAtTheCardsStart() {
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(int, view);
    mount(language);
    givenTask(1, TaskStatus::todo, title);
    tasksViewProvider().setView(TasksView(view));
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, "task-" + uuidOf(1)));
    QQuickItem *card = item("task-" + uuidOf(1));
    QQuickItem *shown = findVisible(card, QStringLiteral("taskTitle"));
    QVERIFY(shown);
    QCOMPARE(shown->property("text").toString(), title);
    const int alignment =
        shown->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask;
    QCOMPARE(alignment, int(rightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

void TestTasksViews::aHeldCardDraggedToAnotherColumnTakesItsStatus_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTasksViews::aHeldCardDraggedToAnotherColumnTakesItsStatus() {
    QFETCH(QString, language);
    mount(language);
    givenTask(1, TaskStatus::todo, QStringLiteral("Banner"));
    givenTask(2, TaskStatus::doing, QStringLiteral("Copy"));
    tasksViewProvider().setView(TasksView::Board);
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, QStringLiteral("boardColumn1")));
    QQuickItem *card = findVisible(item("boardColumn0"), "task-" + uuidOf(1));
    QVERIFY(card);

    const QPoint from = centre(card);
    const QPoint to = centre(item("boardColumn1"));
    hold(card);
    QTRY_VERIFY(item("boardLifted"));
    moveTo(from, to);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
    QTRY_COMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, TaskStatus::doing);
    QVERIFY(!item("boardLifted"));
    QTRY_VERIFY(findVisible(item("boardColumn1"), "task-" + uuidOf(1)));

    // A plain tap is not a hold: nothing moves.
    QQuickItem *other = findVisible(item("boardColumn1"), "task-" + uuidOf(2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(other) + QPoint(0, 1));
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(2))->status, TaskStatus::doing);
}

void TestTasksViews::holdingACardNearTheRightEdgeScrollsTowardIt_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTasksViews::holdingACardNearTheRightEdgeScrollsTowardIt() {
    QFETCH(QString, language);
    mount(language);
    givenTask(1, TaskStatus::todo, QStringLiteral("Banner"));
    givenTask(2, TaskStatus::blocked, QStringLiteral("Copy"));
    tasksViewProvider().setView(TasksView::Board);
    QVERIFY(mountTab(QSize(700, 800), HomeTab::Tasks, QStringLiteral("boardColumns")));
    QQuickItem *columns = item("boardColumns");
    // Start at the far left, so that columns lie beyond the right edge.
    columns->setProperty("contentX", columns->property("originX"));
    const qreal start = columns->property("contentX").toReal();

    // At the far left lies todo under en, blocked under fa (todo is right-most).
    QQuickItem *card = findVisible(columns, "task-" + uuidOf(language == "fa" ? 2 : 1));
    QVERIFY(card);
    const QPoint from = centre(card);
    const QPointF edge = columns->mapToScene(QPointF(columns->width() - 20, columns->height() / 2));
    hold(card);
    moveTo(from, edge.toPoint());
    QTRY_VERIFY(columns->property("contentX").toReal() > start + 28);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, edge.toPoint());
    QTRY_VERIFY(!item("boardLifted"));
}

void TestTasksViews::aCardHeldStillWhileTheBoardScrollsLandsOnTheColumnUnderIt_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("towardRight");
    QTest::newRow("en, right edge") << "en" << true;
    QTest::newRow("en, left edge") << "en" << false;
    QTest::newRow("fa, right edge") << "fa" << true;
    QTest::newRow("fa, left edge") << "fa" << false;
}

void TestTasksViews::aCardHeldStillWhileTheBoardScrollsLandsOnTheColumnUnderIt() {
    QFETCH(QString, language);
    QFETCH(bool, towardRight);
    mount(language);
    givenTask(0, TaskStatus::todo, QStringLiteral("Banner"));
    givenTask(1, TaskStatus::doing, QStringLiteral("Copy"));
    givenTask(2, TaskStatus::blocked, QStringLiteral("Logo"));
    givenTask(3, TaskStatus::done, QStringLiteral("Brief"));
    tasksViewProvider().setView(TasksView::Board);
    QVERIFY(mountTab(QSize(700, 800), HomeTab::Tasks, QStringLiteral("boardColumns")));
    QQuickItem *columns = item("boardColumns");
    const qreal first = columns->property("originX").toReal();
    const qreal last = first + columns->property("contentWidth").toReal() - columns->width();
    QVERIFY(last - first > 300);  // more than a column to scroll through
    // Start at the far end from the edge the card goes to.
    columns->setProperty("contentX", towardRight ? first : last);

    // The card of the column nearest the far end, held and carried to the edge.
    const qreal inner = towardRight ? 30 : columns->width() - 30;
    const QPoint near = columns->mapToScene(QPointF(inner, columns->height() / 2)).toPoint();
    const int from = columnStatusAt(near);
    QVERIFY(from >= 0);
    QQuickItem *card =
        findVisible(item("boardColumn" + QString::number(from)), "task-" + uuidOf(from));
    QVERIFY(card);
    const QPoint edge =
        columns
            ->mapToScene(QPointF(towardRight ? columns->width() - 20 : 20, columns->height() / 2))
            .toPoint();
    hold(card);
    QTRY_VERIFY(item("boardLifted"));
    moveTo(centre(card), edge);
    const int passedOver = columnStatusAt(edge);

    // Held still until the scroll range ends, then let go where it is.
    QTRY_COMPARE(columns->property("contentX").toReal(), towardRight ? last : first);
    const int under = columnStatusAt(edge);
    QVERIFY(under >= 0);
    QVERIFY(under != passedOver);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, edge);
    QTRY_COMPARE(int(tasksRepoProvider().byUuid(uuidOf(from))->status), under);
    QVERIFY(!item("boardLifted"));
}

void TestTasksViews::aTapOnABoardCardReachesWhatLiesUnderIt_data() {
    QTest::addColumn<QString>("target");
    // "done": the task is done; otherwise the QML type that opens.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("done box") << "taskDone"
                              << "done";
    QTest::newRow("title") << "taskTitle"
                           << "TaskFormSheet";
}

// The board's hold area lies over every card: a plain tap still reaches the
// card's own control under the finger.
void TestTasksViews::aTapOnABoardCardReachesWhatLiesUnderIt() {
    QFETCH(QString, target);
    QFETCH(QString, outcome);
    mount(QStringLiteral("en"));
    givenTask(1, TaskStatus::todo, QStringLiteral("Banner"));
    tasksViewProvider().setView(TasksView::Board);
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, QStringLiteral("boardColumn0")));
    QQuickItem *card = findVisible(item("boardColumn0"), "task-" + uuidOf(1));
    QVERIFY(card);
    QQuickItem *under = findVisible(card, target);
    QVERIFY(under);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(under));
    if (outcome == u"done") {
        QTRY_COMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, TaskStatus::done);
        return;
    }
    const auto opened = [this, &outcome] {
        const auto objects = m_window->findChildren<QObject *>();
        return std::any_of(objects.cbegin(), objects.cend(), [&outcome](const QObject *o) {
            return isOfQmlType(o, outcome) && o->property("visible").toBool();
        });
    };
    QTRY_VERIFY(opened());
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, TaskStatus::todo);
    QVERIFY(!item("boardLifted"));
}

void TestTasksViews::aStatusMenuEntryGivesTheCardItsStatus_data() {
    QTest::addColumn<TaskStatus>("status");
    QTest::newRow("doing") << TaskStatus::doing;
    QTest::newRow("blocked") << TaskStatus::blocked;
    QTest::newRow("done") << TaskStatus::done;
}

// The card's status menu lists every status; an entry saves the task with
// the status it names.
void TestTasksViews::aStatusMenuEntryGivesTheCardItsStatus() {
    QFETCH(TaskStatus, status);
    mount(QStringLiteral("en"));
    givenTask(1, TaskStatus::todo, QStringLiteral("Banner"));
    tasksViewProvider().setView(TasksView::All);
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, "task-" + uuidOf(1)));
    QQuickItem *chip = findVisible(item("task-" + uuidOf(1)), "statusChip");
    QVERIFY(chip);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(chip));
    const QString entry = QStringLiteral("statusEntry%1").arg(int(status));
    QTRY_VERIFY(item(entry));
    QTest::qWait(300);  // the menu has finished opening
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(item(entry)));
    QTRY_COMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, status);
}

void TestTasksViews::theExportSheetOffersItsThreeChoices_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

// The export sheet shows all, open and done as its chips, the kept one
// selected, and a tap on another keeps that one for the export.
void TestTasksViews::theExportSheetOffersItsThreeChoices() {
    QFETCH(QString, language);
    mount(language);
    givenTask(1, TaskStatus::todo, QStringLiteral("Logo"));
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, QStringLiteral("tasksExport")));
    clickItem(m_window, item("tasksExport"));
    QTRY_VERIFY(item("exportChoice2"));
    const QStringList labels{Localization::text("common.all"),
                             Localization::text("tasks.export_open"),
                             Localization::text("tasks.status_done")};
    for (int i = 0; i < 3; ++i) {
        QQuickItem *chip = item("exportChoice" + QString::number(i));
        QVERIFY(chip);
        QVERIFY2(showsText(chip, labels.at(i)), qPrintable(labels.at(i)));
        QCOMPARE(chip->property("selected").toBool(), i == 0);
    }
    QVERIFY(!item("exportChoice3"));
    QTest::qWait(300);  // the sheet has finished opening
    clickItem(m_window, item("exportChoice2"));
    QTRY_VERIFY(item("exportChoice2")->property("selected").toBool());
    QVERIFY(!item("exportChoice0")->property("selected").toBool());
}

void TestTasksViews::aSwipedCardAsksThenDeletesWithUndo() {
    mount(QStringLiteral("en"));
    givenTask(1, TaskStatus::todo, QStringLiteral("Banner"));
    tasksViewProvider().setView(TasksView::Today);
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, "task-" + uuidOf(1)));

    const auto swipe = [this] {
        QQuickItem *card = item("task-" + uuidOf(1));
        const QPoint from =
            card->mapToScene(QPointF(card->width() - 30, card->height() / 2)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        moveTo(from, from - QPoint(int(card->width() * 0.9), 0));
        QTest::mouseRelease(m_window, Qt::LeftButton, {},
                            from - QPoint(int(card->width() * 0.9), 0));
    };
    swipe();
    QTRY_VERIFY(item("confirmCancel"));
    // The swipe asks a plain question; the destructive one is the long press's.
    QCOMPARE(item("confirmAccept")->property("text").toString(), Localization::text("common.done"));
    QCOMPARE(item("confirmAccept")->property("fillColor").value<QColor>(),
             appThemeProvider().primary());
    QVERIFY(item("confirmMessage")
                ->property("text")
                .toString()
                .startsWith(Localization::text("common.confirm_delete")));
    clickItem(m_window, item("confirmCancel"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QVERIFY(tasksRepoProvider().byUuid(uuidOf(1)));

    // The card springs back before it can be swiped again.
    QObject *swipeState = item("task-" + uuidOf(1))->property("swipe").value<QObject *>();
    QTRY_COMPARE(swipeState->property("position").toReal(), 0.0);
    QTest::qWait(300);
    swipe();
    QTRY_VERIFY(item("confirmAccept"));
    clickItem(m_window, item("confirmAccept"));
    QTRY_VERIFY(!tasksRepoProvider().byUuid(uuidOf(1)));
    QTRY_VERIFY(item("snackAction"));
    clickItem(m_window, item("snackAction"));
    QTRY_VERIFY(tasksRepoProvider().byUuid(uuidOf(1)));
    QTRY_VERIFY(item("task-" + uuidOf(1)));
}

void TestTasksViews::aCardScrolledAwayLeavesNoMenuOpenAndComesBackForAnotherTask_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("list");
    QTest::newRow("all") << int(TasksView::All) << u"tasksAll"_s;
    QTest::newRow("board") << int(TasksView::Board) << u"boardList0"_s;
}

// A long list hands the card of a row scrolled away to a row scrolled in.
// A status menu opened on a card does not stay open once the wheel has taken
// the card away, and the card, back with another task, opens its own menu
// whose entry changes that task and no other.
void TestTasksViews::aCardScrolledAwayLeavesNoMenuOpenAndComesBackForAnotherTask() {
    QFETCH(int, view);
    QFETCH(QString, list);
    mount(QStringLiteral("en"));
    for (int i = 1; i <= 80; ++i) givenTask(i, TaskStatus::todo, QStringLiteral("Task %1").arg(i));
    tasksViewProvider().setView(TasksView(view));
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, list));
    QQuickItem *rows = item(list);
    // Every task in (a busy machine may still be building the rows, and
    // a row that comes in hands the cards on before any wheel turns).
    QTRY_VERIFY(rows->property("count").toInt() >= 80);
    // ... and no longer rebuilding them: a reset hands every card on too.
    auto *model = rows->property("model").value<QAbstractItemModel *>();
    QVERIFY(model);
    QElapsedTimer quiet;
    quiet.start();
    const auto changed = [&] { quiet.restart(); };
    const QMetaObject::Connection watches[] = {
        connect(model, &QAbstractItemModel::modelReset, this, changed),
        connect(model, &QAbstractItemModel::layoutChanged, this, changed),
        connect(model, &QAbstractItemModel::rowsInserted, this, changed),
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(model, &QAbstractItemModel::rowsMoved, this, changed),
    };
    const auto unwatch = qScopeGuard([&] {
        for (const auto& watch : watches) disconnect(watch);
    });
    QTRY_VERIFY(quiet.elapsed() > 500);
    // The all view's counters come in above the rows and, at the list's start,
    // bring it back to its start: in before the wheel turns.
    if (TasksView(view) == TasksView::All) QTRY_VERIFY(item(u"tasksCounters"_s));
    QTRY_VERIFY(cardsInView(rows).size() >= 2);
    // The second card in view, whichever task the list's order puts there
    // (the first is the list's current one, which it keeps).
    QPointer<QQuickItem> card = cardsInView(rows).at(1);
    QQuickItem *first = findVisible(card, u"statusChip"_s);
    QVERIFY(first);
    const QString firstUuid = card->property("uuid").toString();

    QTest::mouseMove(m_window, centre(first));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(first));
    QTRY_COMPARE(openStatusMenus(m_window), 1);
    QTest::qWait(300);  // the menu has finished opening

    // The wheel over the list's lower half, away from the menu.
    const QPointF at = rows->mapToScene(QPointF(rows->width() / 2, rows->height() * 0.8));
    for (int turn = 0; turn < 40 && card && card->property("uuid").toString() == firstUuid;
         ++turn) {
        wheelDown(m_window, at);
        QTest::qWait(30);
    }
    QVERIFY2(card, "the card was destroyed, not handed on");
    QTRY_VERIFY(card->property("uuid").toString() != firstUuid);
    QTRY_COMPARE(openStatusMenus(m_window), 0);
    // Its task has scrolled out of view with it (a list may still keep it
    // built in its cache beyond its edge).
    const auto showsFirst = [&] {
        const QList<QQuickItem *> shown = cardsInView(rows);
        return std::any_of(shown.cbegin(), shown.cend(), [&](const QQuickItem *c) {
            return c->objectName() == QString("task-" + firstUuid);
        });
    };
    // On a very busy machine the list has been seen back at its start once
    // the card was handed on; a little more wheel takes the task out again.
    for (int turn = 0; turn < 40 && showsFirst(); ++turn) {
        wheelDown(m_window, at);
        QTest::qWait(30);
    }
    QTRY_VERIFY(!showsFirst());
    // The keyboard focus the menu gave back to its chip does not follow the card.
    QVERIFY(!card->isAncestorOf(m_window->activeFocusItem()));

    // Once the list stands still, the handed-on card shows its new task in view.
    QTRY_VERIFY(!rows->property("moving").toBool());
    // A busy machine may have let it go again since: a little further down
    // it is handed a row once more.
    for (int turn = 0; turn < 20 && card && !card->isVisible(); ++turn) {
        wheelDown(m_window, at);
        QTest::qWait(50);
    }
    QVERIFY(card);
    QTRY_VERIFY(!rows->property("moving").toBool());
    QTRY_VERIFY(card->isVisible());
    if (!cardsInView(rows).contains(card.data())) {
        // Handed a row in the list's cache below its end: brought into view.
        const qreal below = card->mapToItem(rows, QPointF()).y() + card->height() - rows->height();
        rows->setProperty("contentY", rows->property("contentY").toReal() + below + 40);
    }
    QTRY_VERIFY(cardsInView(rows).contains(card.data()));
    const QString otherUuid = card->property("uuid").toString();
    QQuickItem *chip = findVisible(card, u"statusChip"_s);
    QVERIFY(chip);
    QTest::mouseMove(m_window, centre(chip));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(chip));
    QTRY_COMPARE(openStatusMenus(m_window), 1);
    const QString entry = QStringLiteral("statusEntry%1").arg(int(TaskStatus::blocked));
    QTRY_VERIFY(item(entry));
    QTest::qWait(300);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(item(entry)));
    QTRY_COMPARE(tasksRepoProvider().byUuid(otherUuid)->status, TaskStatus::blocked);
    QCOMPARE(tasksRepoProvider().byUuid(firstUuid)->status, TaskStatus::todo);
    QTRY_COMPARE(openStatusMenus(m_window), 0);
    const auto tasks = tasksRepoProvider().items();
    QCOMPARE(std::count_if(tasks.begin(), tasks.end(),
                           [](const TaskItem& t) { return t.status == TaskStatus::blocked; }),
             1);
}

// Thousands of tasks in every column, the board opened from the today view
// as a user does and then the window made narrower and wider: in each
// column's header the title and the count are drawn side by side, neither
// over the other nor past the header.
void TestTasksViews::eachBoardColumnsTitleAndCountStandApartInItsHeader() {
    constexpr int kContain = 4;  // ListView.Contain
    QFETCH(QString, language);
    mount(language);
    const std::pair<TaskStatus, int> columns[] = {{TaskStatus::todo, 1'234},
                                                  {TaskStatus::doing, 1'111},
                                                  {TaskStatus::blocked, 1'050},
                                                  {TaskStatus::done, 11'250}};
    std::vector<TaskItem> tasks;
    for (const auto& [status, count] : columns) {
        for (int n = 0; n < count; ++n) {
            TaskItem t;
            t.uuid = uuidOf(int(tasks.size()) + 1);
            t.title = QStringLiteral("Task %1").arg(tasks.size());
            t.status = status;
            t.createdAt = QDateTime::currentDateTime().addDays(-2);
            t.dueAt = QDateTime::currentDateTime();
            if (status == TaskStatus::done) t.doneAt = QDateTime::currentDateTime();
            tasks.push_back(t);
        }
    }
    tasksRepoProvider().saveAll(tasks);
    tasksViewProvider().setView(TasksView::Today);
    QVERIFY(mountTab(QSize(1600, 1000), HomeTab::Tasks, QStringLiteral("tasksToday")));
    tasksViewProvider().setView(TasksView::Board);
    QTRY_VERIFY(item("boardColumns"));

    for (const int width : {1600, 1280, 900, 600, 420, 1600}) {
        m_window->resize(width, width > 900 ? 1000 : 700);
        QTest::qWait(50);
        for (const auto& [status, count] : columns) {
            const QString s = QString::number(int(status));
            // A narrow window shows a column or two: the board brought to this one.
            QMetaObject::invokeMethod(item("boardColumns"), "positionViewAtIndex",
                                      Q_ARG(int, int(status)), Q_ARG(int, kContain));
            QQuickItem *column = nullptr;
            QTRY_VERIFY((column = item("boardColumn" + s)) != nullptr);
            QQuickItem *title = findVisible(column, "boardTitle" + s);
            QQuickItem *countText = findVisible(column, "boardCount" + s);
            QVERIFY(title);
            QVERIFY(countText);
            QTRY_COMPARE(countText->property("text").toString(), Formats::number(count));
            const auto drawn = [column](QQuickItem *text) {
                return text->mapRectToItem(column, text->boundingRect());
            };
            const auto box = [column](QQuickItem *text) {
                return text->mapRectToItem(column, QRectF(0, 0, text->width(), text->height()));
            };
            const auto where = [&] {
                const auto r = [](const QRectF& x) {
                    return QStringLiteral("%1..%2").arg(x.left()).arg(x.right());
                };
                return QStringLiteral(
                           "%1 px, column %2 (%3 px): title %4 drawn %5, count %6 "
                           "drawn %7")
                    .arg(width)
                    .arg(s)
                    .arg(column->width())
                    .arg(r(box(title)), r(drawn(title)), r(box(countText)), r(drawn(countText)));
            };
            // Laid out once the window has settled.
            QTRY_VERIFY2(!drawn(title).intersects(drawn(countText)), qPrintable(where()));
            QVERIFY2(!box(title).intersects(box(countText)), qPrintable(where()));
            const QRectF header(8, 0, column->width() - 16, column->height());
            for (QQuickItem *text : {title, countText}) {
                QVERIFY2(header.contains(drawn(text)), qPrintable(where()));
                QVERIFY2(header.contains(box(text)), qPrintable(where()));
                // Nothing runs past its own box, in either direction.
                QVERIFY2(drawn(text).left() >= box(text).left() - 0.5 &&
                             drawn(text).right() <= box(text).right() + 0.5,
                         qPrintable(where()));
            }
            // The count is whole; the title, when it must give way, ends in an ellipsis.
            QVERIFY2(countText->property("truncated").toBool() == false, qPrintable(where()));
            // The title comes first in the reading direction.
            const bool rtl = rightToLeft();
            QVERIFY2(rtl ? box(title).left() > box(countText).left()
                         : box(title).left() < box(countText).left(),
                     qPrintable(where()));
        }
    }
}

// A card of a project with a checklist and an estimate, held on the board:
// the card lifted above the columns is narrower than the one at rest and
// its lines may wrap once more, yet everything it draws lies inside it, and
// its controls are drawn as on the card at rest.
void TestTasksViews::aLiftedCardDrawsItsWholeTaskInsideItself() {
    QFETCH(QString, language);
    mount(language);
    Project project;
    project.uuid = kProject;
    project.title = QStringLiteral("طراحی سایت 72");
    projectsRepoProvider().save(project);
    TaskItem task =
        givenTask(1, TaskStatus::todo, QStringLiteral("Task 35352 — صفحه‌ی اصلی"));
    task.projectUuid = kProject;
    task.dueAt = DeviceClock::now().addDays(-3);
    task.estimateMinutes = 90;
    task.checklist = {{QStringLiteral("first step"), true}, {QStringLiteral("second step"), false}};
    tasksRepoProvider().save(task);
    tasksViewProvider().setView(TasksView::Board);
    const auto cardInColumn = [this] {
        QQuickItem *column = item(QStringLiteral("boardColumn0"));
        return column ? findVisible(column, "task-" + uuidOf(1)) : nullptr;
    };
    QVERIFY(mountApp(QSize(1600, 1000), {.tab = HomeTab::Tasks,
                                         .shown = QStringLiteral("boardColumn0"),
                                         .until = [&] { return cardInColumn() != nullptr; },
                                         .what = QStringLiteral("the task's card in its column")}));
    QQuickItem *card = cardInColumn();
    QTest::qWait(200);

    hold(card);
    QQuickItem *lifted = nullptr;
    QTRY_VERIFY((lifted = item("boardLifted")));
    QTest::qWait(50);
    const QRectF bounds(0, 0, lifted->width(), lifted->height());
    QList<QQuickItem *> pending{lifted};
    int texts = 0;
    while (!pending.isEmpty()) {
        QQuickItem *at = pending.takeLast();
        if (!at->isVisible() || at->opacity() == 0) continue;
        pending.append(at->childItems());
        if (!at->inherits("QQuickText")) continue;
        const QString text = at->property("text").toString();
        if (text.isEmpty()) continue;
        ++texts;
        const QRectF drawn = at->mapRectToItem(lifted, at->boundingRect());
        QVERIFY2(bounds.adjusted(-1, -1, 1, 1).contains(drawn),
                 qPrintable(QStringLiteral("\"%1\" drawn at %2,%3 %4x%5 in a card of %6x%7")
                                .arg(text)
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(bounds.width())
                                .arg(bounds.height())));
    }
    QVERIFY(texts >= 3);
    QQuickItem *timer = findVisible(lifted, u"taskStartTimer"_s);
    QVERIFY(timer);
    QVERIFY2(timer->isEnabled(), "the lifted card's timer button is drawn disabled");

    // Let go over its own column: saved again with its status.
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, centre(card));
    QTRY_VERIFY(!item("boardLifted"));
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->status, TaskStatus::todo);
}

void TestTasksViews::theListTurnedByTheWheelNeverGoesBackTowardItsStart_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("focusedBy");
    for (const char *by : {"menu", "form"}) {
        QTest::addRow("all, %s", by) << int(TasksView::All) << u"tasksAll"_s << QString(by);
        QTest::addRow("today, %s", by) << int(TasksView::Today) << u"tasksToday"_s << QString(by);
    }
}

// The keyboard focus stands on a card (its status menu closed with Escape,
// or its form opened and closed), then the wheel turns the list down, in
// bursts as a busy machine delivers them: the list only ever moves on down,
// also when the card that held the focus is handed another task.
void TestTasksViews::theListTurnedByTheWheelNeverGoesBackTowardItsStart() {
    QFETCH(int, view);
    QFETCH(QString, list);
    QFETCH(QString, focusedBy);
    mount(QStringLiteral("en"));
    std::vector<TaskItem> tasks;
    for (int i = 1; i <= 300; ++i) {
        TaskItem t;
        t.uuid = uuidOf(i);
        t.title = QStringLiteral("Task %1").arg(i);
        t.status = TaskStatus::todo;
        t.createdAt = QDateTime::currentDateTime().addDays(-2);
        // Overdue, every one shown in the today view too.
        t.dueAt = DeviceClock::now().addSecs(-60 * i);
        tasks.push_back(t);
    }
    tasksRepoProvider().saveAll(tasks);
    tasksViewProvider().setView(TasksView(view));
    QVERIFY(mountTab(QSize(900, 800), HomeTab::Tasks, list));
    QQuickItem *rows = item(list);
    QTRY_VERIFY2(rows->property("count").toInt() >= 300,
                 qPrintable(QString::number(rows->property("count").toInt())));
    if (TasksView(view) == TasksView::All) QTRY_VERIFY(item(u"tasksCounters"_s));
    QTRY_VERIFY(cardsInView(rows).size() >= 3);
    QTest::qWait(300);

    // The focus on the third card in view.
    QQuickItem *card = cardsInView(rows).at(2);
    if (focusedBy == QLatin1String("menu")) {
        QQuickItem *chip = findVisible(card, u"statusChip"_s);
        QVERIFY(chip);
        QTest::mouseMove(m_window, centre(chip));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(chip));
        QTRY_COMPARE(openStatusMenus(m_window), 1);
        QTest::qWait(300);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(openStatusMenus(m_window), 0);
    } else {
        QQuickItem *title = findVisible(card, u"taskTitle"_s);
        QVERIFY(title);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(title));
        QTRY_VERIFY(item(u"taskFormSheet"_s));
        QTest::qWait(300);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(u"taskFormSheet"_s));
        QTest::qWait(300);
    }
    QQuickItem *focused = m_window->activeFocusItem();
    QVERIFY2(focused && (focused == card || card->isAncestorOf(focused)),
             "the card does not hold the focus");
    const qreal start = rows->property("contentY").toReal();

    // Every place the list stands at, as it moves.
    ContentYTrail trail(rows);
    const QPointF at = rows->mapToScene(QPointF(rows->width() / 2, rows->height() * 0.7));
    for (int burst = 0; burst < 30; ++burst) {
        // A busy machine hands the list several turns at once.
        for (int turn = 0; turn < 1 + burst % 4; ++turn) wheelDown(m_window, at);
        QTest::qWait(burst % 3 == 0 ? 5 : 40);
    }
    QTRY_VERIFY(!rows->property("moving").toBool());
    QTest::qWait(100);
    QList<qreal>& seen = trail.seen;
    seen.prepend(start);
    seen.append(rows->property("contentY").toReal());
    QVERIFY2(seen.last() > start + 2 * rows->height(),
             qPrintable(QStringLiteral("the wheel took the list from %1 to %2 only")
                            .arg(start)
                            .arg(seen.last())));
    for (qsizetype i = 1; i < seen.size(); ++i)
        QVERIFY2(seen[i] >= seen[i - 1] - 0.5,
                 qPrintable(QStringLiteral("the list went back from %1 to %2 (step %3 of %4)")
                                .arg(seen[i - 1])
                                .arg(seen[i])
                                .arg(i)
                                .arg(seen.size())));
}

KORVALT_TEST_MAIN(TestTasksViews)

}  // namespace tst_tasks_views
#include "tst_tasks_views.moc"
