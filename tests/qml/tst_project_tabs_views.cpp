// The project page's tasks, files and money tabs in the running app, on a
// store with real records: every row shows its own record and every tap
// reaches it, in fa and en, without a QML warning.
#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/labels/task_labels.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/shared/task_attachments.h"
#include "core/utils/formats.h"
#include "core/widgets/page_frame_metrics.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "features/finance/income_form_controller.h"
#include "support/app_view_env.h"
#include "support/fake_save_panel.h"
#include "support/qml_ui.h"
#include "support/test_images.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QFont>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace tst_project_tabs_views {

namespace {

// The number is padded with zeros to twelve decimal digits, so uuidOf(10) ends in 000000000010.
// Different numbers give different ids, and the same number gives the same id in every run, which
// lets the tests name a tile such as "task-" + kOpenTask in advance.
QString uuidOf(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The numbers must stay distinct, since each id is both a key in the store and part of a tile's
// object name. The wheel test takes 1000 to 1199 for its own tasks.
const QString kProject = uuidOf(1);
const QString kOpenTask = uuidOf(10);
const QString kDoneTask = uuidOf(11);
const QString kImage = uuidOf(20);
const QString kPdf = uuidOf(21);
const QString kPlain = uuidOf(30);
const QString kGiving = uuidOf(31);
const QString kTaking = uuidOf(32);
const QString kFromInvoice = uuidOf(40);
const QString kToInvoice = uuidOf(41);
const QString kTransfer = uuidOf(50);

// The values are the page's own currentTab indexes, as openProjectOn writes them straight into
// that property. Index 0 is the overview, which scrollAndLeave selects.
enum Tab { MilestonesTab = 1, TasksTab = 2, MoneyTab = 3 };
const QString kMilestone = uuidOf(60);

// The text follows the language in force at the call, so expected amounts are built after
// openProjectOn has switched it.
QString money(qint64 amount) {
    return Formats::money(amount) + u' ' + Localization::text("common.toman");
}

// One set of bytes serves three places: the faked download, the size on the attachment and the
// comparison in shownPicture. They must stay equal, or the thumbnail checks fail although the tile
// is right.
QByteArray picture() {
    static const QByteArray bytes = pngBytes(32, Qt::blue);
    return bytes;
}

// A few bytes are enough, because the tests look at this file's name, size and icon and never at
// its content.
QByteArray document() {
    return QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
}

}  // namespace

// Runs the real page against a seeded store and a faked server. Before each test, and each
// language row of it, init builds the app and the records. The test then opens the project on one
// tab through openProjectOn, finds tiles by object name, acts on them with mouse or keys and
// compares both the tiles and the repositories. Tests that end in scrollAndLeave also require that
// nothing warned, up to and after the page's closing.
class TestProjectTabsViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void init() {
        // Comes first because the next statement goes through m_view, which cleanup left null
        // after the previous test.
        givenSignedInApp();
        // The files of the store, as the server keeps them.
        m_view->client().fake().setHandler([](const HttpRequest& request) {
            const QString url = request.url.toString();
            // Attachments are matched by the end of the address, so the host and the path before
            // it don't matter.
            if (request.method == "GET" && url.endsWith(QStringLiteral("attachments/") + kImage))
                return HttpResponse::reply(200, picture());
            if (request.method == "GET" && url.endsWith(QStringLiteral("attachments/") + kPdf))
                return HttpResponse::reply(200, document());
            // Any other request gets a success with an empty JSON object, so unrelated traffic
            // can't fail a test.
            return HttpResponse::reply(200, "{}");
        });
        givenAProjectWithTasksFilesAndPayments();
        // Collecting starts once the records are stored and before any page is mounted, so what
        // opening and using the page reports is counted.
        collectWarnings();
    }
    void cleanup() {
        m_window = nullptr;
        // The view goes before the warning collector, so the collector is still in place while the
        // view is torn down.
        m_view.reset();
        m_warnings.reset();
        // Takes out the fake panel that the files test installs. Left in, it would still be the
        // save panel of the next test.
        SavePanel::setInstance(nullptr);
        // The language is global state; without this a Persian row would carry over into a test
        // that doesn't choose its language before building texts.
        useLanguage(QStringLiteral("en"));
    }

    void eachTaskTileShowsItsTaskAndATapEditsIt_data() { languages(); }
    void eachTaskTileShowsItsTaskAndATapEditsIt() {
        QFETCH(QString, language);
        openProjectOn(language, TasksTab);
        QQuickItem *open = item("task-" + kOpenTask);
        QQuickItem *done = item("task-" + kDoneTask);
        QVERIFY(open && done);
        // Open before done, each with its own title, status, project and due date.
        QVERIFY(open->mapToScene({}).y() < done->mapToScene({}).y());
        QCOMPARE(textOf(open, "taskTitle"), QStringLiteral("Header"));
        QCOMPARE(textOf(done, "taskTitle"), QStringLiteral("Footer"));
        QVERIFY(showsText(open, taskStatusLabel(TaskStatus::doing)));
        QVERIFY(showsText(done, taskStatusLabel(TaskStatus::done)));
        // The absent label matters too: a tile that showed every status, or the wrong one beside
        // the right one, would pass the two checks above.
        QVERIFY(!showsText(open, taskStatusLabel(TaskStatus::todo)));
        QVERIFY(showsText(open, QStringLiteral("Shop")));
        QVERIFY(showsText(open, Formats::shortDate(m_due)));
        // The done task is due three days after the open one, so a tile that borrowed its
        // neighbour's date is caught.
        QVERIFY(showsText(done, Formats::shortDate(m_due.addDays(3))));
        QVERIFY(findVisible(open, "taskStartTimer"));

        // A tap edits that task, not a new one.
        click(open);
        QTRY_VERIFY(item("taskTitleField"));
        QCOMPARE(textOf(m_window->contentItem(), "taskTitleField"), QStringLiteral("Header"));
        closeSheet();
        // Still two tasks, so opening the sheet and leaving it with Escape stored no new one.
        QCOMPARE(tasksRepoProvider().count(), 2);

        // A long press asks the cascade's question, then deletes that task.
        longPress(item("task-" + kDoneTask));
        QTRY_VERIFY(item("confirmAccept"));
        click(item("confirmAccept"));
        QTRY_VERIFY(!tasksRepoProvider().byUuid(kDoneTask));
        QVERIFY(tasksRepoProvider().byUuid(kOpenTask));
        // A modal dialog on its way out still takes the mouse, so the next click has to wait until
        // it is gone.
        QTRY_VERIFY(!overlayShown());

        // The tick marks that task done.
        click(findVisible(item("task-" + kOpenTask), "taskDone"));
        QTRY_COMPARE(tasksRepoProvider().byUuid(kOpenTask)->status, TaskStatus::done);

        scrollAndLeave("projectTaskList");
    }

    void aDeletedMilestoneIsOfferedBackOnTheToast_data() { languages(); }
    void aDeletedMilestoneIsOfferedBackOnTheToast() {
        QFETCH(QString, language);
        Milestone m;
        m.uuid = kMilestone;
        m.projectUuid = kProject;
        m.title = QStringLiteral("Design");
        m.amount = 300'000;
        // Saved before the page opens, because the shared records contain no milestone.
        milestonesRepoProvider().save(m);
        openProjectOn(language, MilestonesTab);
        QTRY_VERIFY(item("milestone-" + kMilestone));

        // A long press asks first; the row goes only after the answer.
        longPress(item("milestone-" + kMilestone));
        QTRY_VERIFY(item("confirmAccept"));
        // The record must still be there while the question is open; otherwise the deletion would
        // not depend on the answer.
        QVERIFY(milestonesRepoProvider().byUuid(kMilestone));
        click(item("confirmAccept"));
        QTRY_VERIFY(!milestonesRepoProvider().byUuid(kMilestone));

        // The page's toast offers the undo, which brings the row back.
        QTRY_COMPARE(snackHostProvider().message(), Localization::text("common.deleted"));
        QCOMPARE(snackHostProvider().actionLabel(), Localization::text("common.undo"));
        // The action is addressed by the id of the toast now on show, the one whose message and
        // label were just checked.
        snackHostProvider().activateAction(snackHostProvider().toastId());
        // The store is checked first and the tile second, since the row returning to the
        // repository doesn't yet prove that the list shows it.
        QTRY_VERIFY(milestonesRepoProvider().byUuid(kMilestone));
        QTRY_VERIFY(item("milestone-" + kMilestone));
        QTRY_VERIFY(!overlayShown());
        scrollAndLeave("milestoneList");
    }

    void eachFileTileShowsItsFileAndItsActionsReachIt_data() { languages(); }
    void eachFileTileShowsItsFileAndItsActionsReachIt() {
        QFETCH(QString, language);
        // Installed before any save is tapped, so that no system dialog opens and the suggested
        // file names are recorded.
        auto *panel = FakeSavePanel::install();
        openProjectOn(language, TasksTab);
        QQuickItem *image = item("file-" + kImage);
        QQuickItem *pdf = item("file-" + kPdf);
        QVERIFY(image && pdf);
        // Name, size and the task's title as caption, each its own.
        QVERIFY(showsText(image, QStringLiteral("logo.png")));
        QVERIFY(showsText(pdf, QStringLiteral("brief.pdf")));
        QVERIFY(showsText(image, sizeOf(picture().size())));
        QVERIFY(showsText(pdf, sizeOf(document().size())));
        QVERIFY(showsText(image, QStringLiteral("Header")));
        QVERIFY(showsText(pdf, QStringLiteral("Footer")));
        QVERIFY(!showsText(image, QStringLiteral("Footer")));
        // The picture's thumbnail; the document's kind icon.
        QTRY_VERIFY(shownPicture(image));
        QVERIFY(!shownPicture(pdf));
        QVERIFY(hasIcon(pdf, attachmentIcon(attachment(kPdf))));

        // Save reaches that file.
        click(findVisible(pdf, "attachmentSave"));
        // The whole list is compared, so a second save or one of the picture would fail as well.
        QTRY_COMPARE(panel->suggestedNames, QStringList{QStringLiteral("brief.pdf")});

        // A tap on the picture previews it.
        click(image);
        // The dialog's "opened" turns true only when its opening transition has ended, so the
        // checks below see it at rest.
        QTRY_VERIFY(previewOf(image) && previewOf(image)->property("opened").toBool());
        // A popup's content is shown in the window's overlay and not inside the tile, so it is
        // searched from the dialog's own contentItem.
        QQuickItem *shown = previewOf(image)->property("contentItem").value<QQuickItem *>();
        QVERIFY(shown && shownPicture(shown));
        QMetaObject::invokeMethod(previewOf(image), "close");
        // "visible" stays true through the closing transition, so this waits for the dialog to be
        // really gone before the next click.
        QTRY_VERIFY(!previewOf(image)->property("visible").toBool());

        // Delete goes through the document's task, after the question.
        click(findVisible(item("file-" + kPdf), "attachmentDelete"));
        QTRY_VERIFY(item("confirmAccept"));
        click(item("confirmAccept"));
        // The task itself must survive: byUuid is dereferenced here, and only its attachment list
        // has to become empty.
        QTRY_VERIFY(tasksRepoProvider().byUuid(kDoneTask)->attachments.isEmpty());
        QTRY_VERIFY(!item("file-" + kPdf));
        // The other task keeps its one file, which shows that the deletion didn't reach beyond the
        // document's own task.
        QCOMPARE(tasksRepoProvider().byUuid(kOpenTask)->attachments.size(), 1);

        scrollAndLeave("projectTaskList");
    }

    void thePicturePreviewNamesItsFileInTheAppsFont_data() { languages(); }
    void thePicturePreviewNamesItsFileInTheAppsFont() {
        QFETCH(QString, language);
        openProjectOn(language, TasksTab);
        QQuickItem *image = item("file-" + kImage);
        QVERIFY(image);
        click(image);
        QTRY_VERIFY(previewOf(image) && previewOf(image)->property("opened").toBool());
        // Like the content, the header lies outside the tile's item tree and is reached through
        // the dialog. It may be null, which the next lines turn into a failed check instead of a
        // crash.
        auto *header = previewOf(image)->property("header").value<QQuickItem *>();
        QQuickItem *name = header ? findVisible(header, "attachmentPreviewName") : nullptr;
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("logo.png"));
        // The bundled face of the language, never the system's fallback.
        QCOMPARE(name->property("font").value<QFont>().family(),
                 localizationProvider().fontFamily());
        QMetaObject::invokeMethod(previewOf(image), "close");
        QTRY_VERIFY(!previewOf(image)->property("visible").toBool());
        scrollAndLeave("projectTaskList");
    }

    // On a wide window the page's back and menu buttons and its tabs stand
    // over the centred body, not in the window's corners.
    void aWidePageKeepsItsBarAndTabsOverTheBody_data() { languages(); }
    void aWidePageKeepsItsBarAndTabsOverTheBody() {
        QFETCH(QString, language);
        // The window is far wider than the default of 900, so that the frame has room to stand
        // away from the window's edges.
        openProjectOn(language, MoneyTab, QSize(2400, 1400));
        const qreal width = m_window->width();
        // The expected edges come from the same metrics for any width: the body starts at the
        // inset and ends one frame width further right.
        const qreal left = PageFrameMetrics::frameInset(width);
        const qreal right = left + PageFrameMetrics::frameWidth(width);
        for (const char *name : {"backButton", "projectMenuButton", "projectTabs"}) {
            QQuickItem *shown = item(name);
            QVERIFY2(shown, name);
            // The box is taken in scene coordinates, so it can be compared with the frame however
            // deep the item is nested.
            const QRectF box = shown->mapRectToScene(shown->boundingRect());
            // One pixel of slack on either side allows for rounding.
            QVERIFY2(box.left() >= left - 1 && box.right() <= right + 1,
                     qPrintable(QStringLiteral("%1: %2..%3 outside %4..%5")
                                    .arg(QString::fromLatin1(name))
                                    .arg(box.left())
                                    .arg(box.right())
                                    .arg(left)
                                    .arg(right)));
        }
    }

    void eachIncomeTileShowsItsRecordAndATapFollowsItsKind_data() { languages(); }
    void eachIncomeTileShowsItsRecordAndATapFollowsItsKind() {
        QFETCH(QString, language);
        openProjectOn(language, MoneyTab);
        QQuickItem *plain = item("payment-" + kPlain);
        QQuickItem *giving = item("payment-" + kGiving);
        QQuickItem *taking = item("payment-" + kTaking);
        QVERIFY(plain && giving && taking);
        QCOMPARE(textOf(plain, "incomeTileTitle"), money(500'000));
        // Under right to left a sign is kept before its digits.
        QCOMPARE(textOf(giving, "incomeTileTitle"),
                 Formats::bidiSafe(QStringLiteral("\u2212") + money(200'000)));
        QCOMPARE(textOf(taking, "incomeTileTitle"),
                 Formats::bidiSafe(QStringLiteral("+") + money(200'000)));
        // Under right to left the dot stands between right-to-left marks.
        const QString dot =
            Formats::isFa() ? QStringLiteral(" \u200F\u00B7\u200F ") : QStringLiteral(" \u00B7 ");
        // Only the plain payment has a note, so its line has three parts: method, project and
        // note. The transfer records show their label and the project.
        QCOMPARE(textOf(plain, "incomeTileSubtitle"),
                 payMethodLabel(PayMethod::cash) + dot + "Shop" + dot + "deposit");
        // Under right to left the other invoice's number is kept whole.
        QCOMPARE(textOf(giving, "incomeTileSubtitle"),
                 Formats::bidiSafe(labelOf(kGiving)) + dot + "Shop");
        QCOMPARE(textOf(taking, "incomeTileSubtitle"),
                 Formats::bidiSafe(labelOf(kTaking)) + dot + "Shop");
        // The expected labels above come from the same store, so these two checks make sure that
        // they mean something: the giving record sits on INV-1 and names INV-2, and the taking one
        // the reverse.
        QVERIFY(labelOf(kGiving).contains(QStringLiteral("INV-2")));
        QVERIFY(labelOf(kTaking).contains(QStringLiteral("INV-1")));

        // A tap on the plain payment edits it. Income tiles are tapped with
        // the keys that tap them: offscreen, a synthetic click on their mouse
        // area lands only now and then.
        activate(plain);
        QTRY_VERIFY(item("incomeFormSheet"));
        auto *form = item("incomeFormSheet")->findChild<IncomeFormController *>();
        // The controller is searched below the sheet, so the title and amount read here belong to
        // the form on show.
        QVERIFY(form);
        QCOMPARE(form->title(), Localization::text("finance.income_edit"));
        QCOMPARE(form->amount(), qint64(500'000));
        closeSheet();

        // A tap on a transfer record asks to undo it; no answer keeps it.
        activate(item("payment-" + kGiving));
        QTRY_VERIFY(item("confirmMessage"));
        QCOMPARE(textOf(m_window->contentItem(), "confirmMessage"),
                 Localization::text("finance.transfer_undo_confirm"));
        QVERIFY(!item("incomeFormSheet"));
        click(item("confirmCancel"));
        // The registry is waited for first and the screen after it, because a closing popup can
        // still be visible when the registry no longer counts it.
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        QTRY_VERIFY(!overlayShown());
        // All three records are left, so neither asking nor cancelling changed anything.
        QCOMPARE(paymentRecordsRepoProvider().count(), 3);

        // A long press on the plain payment deletes it after the question.
        longPress(item("payment-" + kPlain));
        QTRY_VERIFY(item("confirmAccept"));
        // The release that ends a long press must not count as a tap too, which would open the
        // form behind the question.
        QVERIFY(!item("incomeFormSheet"));
        click(item("confirmAccept"));
        QTRY_VERIFY(!paymentRecordsRepoProvider().byUuid(kPlain));
        QTRY_VERIFY(!overlayShown());

        // Yes to the undo question takes both records of the transfer.
        activate(item("payment-" + kTaking));
        QTRY_VERIFY(item("confirmAccept"));
        click(item("confirmAccept"));
        QTRY_COMPARE(paymentRecordsRepoProvider().count(), 0);
        QTRY_VERIFY(item("moneyEmpty"));

        // No list is named, because the tab now shows its empty state and there is nothing to
        // scroll.
        scrollAndLeave({});
    }

    void theIncomeFormNeverOpensOnATransferRecord() {
        openProjectOn(QStringLiteral("en"), MoneyTab);
        // The call is evaluated in the window's own QML context, so the names in it resolve as
        // they do for the app's QML. A failed check in here returns from the lambda only, not from
        // the test.
        const auto open = [this](const QString& uuid) {
            QQmlExpression call(
                qmlContext(m_window), m_window,
                QStringLiteral("FinanceSheets.showIncomeForm(navigator, {existing: \"%1\"})")
                    .arg(uuid));
            call.evaluate();
            QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
        };
        open(kGiving);
        open(kTaking);
        // Nothing signals that a sheet did not open, so the test can only give it time to appear
        // and then look.
        QTest::qWait(300);
        QVERIFY(!item("incomeFormSheet"));
        // The same call with the plain payment does open the form, which shows that the absence
        // above is not due to a call that never works.
        open(kPlain);
        QTRY_VERIFY(item("incomeFormSheet"));
    }

    // The sheet another feature opens to add time by hand: a save stores the
    // entry, says so on the window and closes the sheet.
    void aManualEntrySavedSaysSoAndClosesItsSheet() {
        openProjectOn(QStringLiteral("en"), MoneyTab);
        // Counted beforehand, so the check after saving needs no assumption about entries already
        // in the store.
        const int before = timeEntriesRepoProvider().count();
        QQmlExpression call(
            qmlContext(m_window), m_window,
            QStringLiteral("Routes.open(Routes.manualTime, navigator, {projectUuid: \"%1\"})")
                .arg(kProject));
        call.evaluate();
        QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
        QTRY_VERIFY(item("manualSave"));
        // The save button exists before the sheet has finished moving in, and a click aimed at a
        // moving button could miss it.
        QTest::qWait(300);
        click(item("manualSave"));

        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        QCOMPARE(timeEntriesRepoProvider().count(), before + 1);
        QTRY_VERIFY(snackHostProvider().isShown());
        QCOMPARE(snackHostProvider().message(), Localization::text("timer.entry_saved"));
        // This test doesn't end in scrollAndLeave, so it takes and checks the warnings itself.
        const QStringList warnings = m_warnings->takeAll();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // The keyboard focus left on a task card (its status menu closed with
    // Escape), then the wheel turns the tasks tab down in bursts, as a busy
    // machine delivers them: every frame shows the list further down or
    // where it was, never back toward its start, also once the card that
    // held the focus is handed another task.
    void theTasksTabTurnedByTheWheelNeverGoesBackTowardItsStart() {
        std::vector<TaskItem> more;
        for (int n = 0; n < 200; ++n) {
            TaskItem t;
            t.uuid = uuidOf(1'000 + n);
            t.projectUuid = kProject;
            t.title = QStringLiteral("Step %1").arg(n);
            t.status = TaskStatus::todo;
            t.createdAt = QDateTime::currentDateTime().addDays(-2);
            // Each task falls due one day after the one before it, so no two of these steps share
            // a due date.
            t.dueAt = QDateTime::currentDateTime().addDays(1 + n);
            more.push_back(t);
        }
        tasksRepoProvider().saveAll(more);
        // A lower window than usual makes the list many times taller than its view, so tiles leave
        // and enter as it turns.
        openProjectOn(QStringLiteral("en"), TasksTab, QSize(900, 800));
        QQuickItem *list = item("projectTaskList");
        // 200 steps and the two shared tasks make 202.
        QTRY_VERIFY(list->property("count").toInt() >= 202);
        QTest::qWait(300);
        QQuickItem *card = nullptr;
        for (QQuickItem *shown : allVisible(list, QStringLiteral("statusChip"))) {
            // The chip must end above 60% of the list's height, clear of the wheel's point at 70%.
            // In a list 600 high it ends above 360 and the wheel turns at 420. The last match
            // found is kept.
            if (shown->mapToItem(list, QPointF(0, shown->height())).y() < list->height() * 0.6)
                card = shown;
        }
        QVERIFY(card);
        click(card);
        QTRY_VERIFY(item("statusEntry0"));
        QTest::qWait(300);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item("statusEntry0"));
        QTRY_VERIFY(!overlayShown());
        QQuickItem *focused = m_window->activeFocusItem();
        // A precondition of the test: if the focus had left the card, the scrolling below would no
        // longer exercise the case in question.
        QVERIFY2(focused && (focused == card || card->isAncestorOf(focused)),
                 qPrintable(QStringLiteral("the focus is on %1")
                                .arg(focused ? focused->metaObject()->className() : "nothing")));

        // The starting position comes first, so the very first frame has something to be compared
        // with.
        QList<qreal> drawn{list->property("contentY").toReal()};
        // With this object as context, the lambda runs on the test's thread even when the frame
        // signal comes from a render thread. It captures locals by reference, so it must be
        // disconnected before they go.
        const auto watch = connect(m_window, &QQuickWindow::frameSwapped, this,
                                   [&] { drawn.append(list->property("contentY").toReal()); });
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() * 0.7));
        for (int burst = 0; burst < 30; ++burst) {
            // Bursts cycle through 1, 2, 3 and 4 turns. Thirty of them make seven full cycles of
            // 10 and then 1 + 2, so 73 turns in all.
            for (int turn = 0; turn < 1 + burst % 4; ++turn) {
                // A negative vertical angle turns the list down, and 120 is one notch of an
                // ordinary wheel.
                QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(m_window, &wheel);
            }
            // Uneven pauses: every third burst is followed by the next after about 5 ms, the
            // others after about 40 ms, so new turns arrive both during and after the movement of
            // the last.
            QTest::qWait(burst % 3 == 0 ? 5 : 40);
        }
        QTRY_VERIFY(!list->property("moving").toBool());
        QTest::qWait(100);
        disconnect(watch);
        drawn.append(list->property("contentY").toReal());
        // Without real travel the order check below would pass on a list that never moved, so more
        // than two view heights are required.
        QVERIFY2(drawn.last() > drawn.first() + 2 * list->height(),
                 qPrintable(QStringLiteral("the wheel took the list from %1 to %2 only")
                                .arg(drawn.first())
                                .arg(drawn.last())));
        for (qsizetype i = 1; i < drawn.size(); ++i)
            QVERIFY2(drawn[i] >= drawn[i - 1] - 0.5,
                     qPrintable(QStringLiteral("a frame showed the list back at %1 after %2")
                                    .arg(drawn[i])
                                    .arg(drawn[i - 1])));
    }

  private:
    static void languages() { languageRows(); }

    void givenAProjectWithTasksFilesAndPayments() {
        // Every other date here is counted from this one. Noon keeps a clear distance from
        // midnight, so the day shown doesn't depend on the hour of the run.
        m_due = QDateTime(QDate::currentDate().addDays(5), QTime(12, 0));
        Project p;
        p.uuid = kProject;
        p.title = QStringLiteral("Shop");
        projectsRepoProvider().save(p);

        TaskItem open;
        open.uuid = kOpenTask;
        open.projectUuid = kProject;
        open.title = QStringLiteral("Header");
        open.status = TaskStatus::doing;
        open.dueAt = m_due;
        open.createdAt = m_due.addDays(-10);
        open.attachments = {attachment(kImage)};
        // A copy, so project and creation date are shared and only what is set below differs. Its
        // attachments must be replaced, or both tasks would hold the picture.
        TaskItem done = open;
        done.uuid = kDoneTask;
        done.title = QStringLiteral("Footer");
        done.status = TaskStatus::done;
        done.dueAt = m_due.addDays(3);
        done.doneAt = m_due.addDays(-1);
        done.attachments = {attachment(kPdf)};
        // Saved in the reverse of the order expected on the page, so the order check can't pass
        // just because the list keeps the order of saving.
        tasksRepoProvider().save(done);
        tasksRepoProvider().save(open);

        Invoice from;
        from.uuid = kFromInvoice;
        from.number = QStringLiteral("INV-1");
        from.projectUuid = kProject;
        from.issueDate = m_due.addDays(-20);
        from.items = {
            InvoiceItem{.title = QStringLiteral("Design"), .qty = 1, .unitPrice = 700'000}};
        // The second invoice differs only in id and number, which makes the number the one thing
        // that tells the two apart in a label.
        Invoice to = from;
        to.uuid = kToInvoice;
        to.number = QStringLiteral("INV-2");
        invoicesRepoProvider().save(from);
        invoicesRepoProvider().save(to);

        PaymentRecord plain;
        plain.uuid = kPlain;
        plain.amount = 500'000;
        plain.date = m_due.addDays(-8);
        plain.method = PayMethod::cash;
        plain.projectUuid = kProject;
        plain.note = QStringLiteral("deposit");
        PaymentRecord giving;
        giving.uuid = kGiving;
        // The two halves of one transfer cancel out: -200,000 on the first invoice and +200,000 on
        // the second. They share a group id, and each names the other's invoice as its
        // counterpart.
        giving.amount = -200'000;
        giving.date = m_due.addDays(-6);
        giving.method = PayMethod::transfer;
        giving.invoiceUuid = kFromInvoice;
        giving.transferInvoiceUuid = kToInvoice;
        giving.transferGroupUuid = kTransfer;
        giving.projectUuid = kProject;
        PaymentRecord taking = giving;
        taking.uuid = kTaking;
        taking.amount = 200'000;
        taking.invoiceUuid = kToInvoice;
        taking.transferInvoiceUuid = kFromInvoice;
        // The plain payment belongs to the project without any invoice, while both transfer
        // records carry one.
        for (const PaymentRecord& r : {plain, giving, taking}) paymentRecordsRepoProvider().save(r);
    }

    static TaskAttachment attachment(const QString& uuid) {
        TaskAttachment a;
        a.uuid = uuid;
        // Every id other than the picture's yields the document. Sizes are measured on the served
        // bytes, so the size on a tile can be compared with them.
        if (uuid == kImage) {
            a.name = QStringLiteral("logo.png");
            a.mime = QStringLiteral("image/png");
            a.size = picture().size();
        } else {
            a.name = QStringLiteral("brief.pdf");
            a.mime = QStringLiteral("application/pdf");
            a.size = document().size();
        }
        return a;
    }

    // The record must still be in the store, since the lookup is dereferenced unchecked; call it
    // before the test deletes anything.
    static QString labelOf(const QString& transferRecord) {
        return Settlement::transferLabel(invoicesRepoProvider().items(),
                                         *paymentRecordsRepoProvider().byUuid(transferRecord));
    }

    static QString sizeOf(qint64 bytes) {
        return Formats::faDigitsIfFa(AttachmentService::humanSize(bytes));
    }

    void openProjectOn(const QString& language, Tab tab, QSize size = QSize(900, 1400)) {
        // Set before mounting, so the page is built in the language under test from the start.
        useLanguage(language);
        QVERIFY(mountTab(size, HomeTab::Projects, QStringLiteral("newProjectButton")));
        QQmlExpression open(
            qmlContext(m_window), m_window,
            QStringLiteral("ProjectSheets.openProjectDetail(navigator, \"%1\")").arg(kProject));
        open.evaluate();
        // Checks in a helper leave only the helper, not the test that called it. That is why the
        // tests check the items they look up before using them.
        QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
        QTRY_COMPARE(pageName(), QStringLiteral("projectDetailScreen"));
        // While the navigator is busy with its transition the page is still arriving, so the tab
        // is chosen only after that.
        QTRY_VERIFY(!navigator()->property("busy").toBool());
        // The tab is set as a property and not tapped, which keeps the tests of the tabs' content
        // independent of the tab row.
        page()->setProperty("currentTab", int(tab));
        QTRY_VERIFY(item(tab == MilestonesTab ? "milestoneList"
                         : tab == TasksTab    ? "projectTaskList"
                                              : "projectPaymentList"));
    }

    // Scrolls the list to its end and back, leaves for the overview and
    // then the page; nothing of it may warn.
    void scrollAndLeave(const char *list) {
        if (QQuickItem *shown = list ? item(list) : nullptr) {
            // Jumping to the end and back makes the list create and drop tiles, which is when
            // faulty bindings tend to warn.
            QMetaObject::invokeMethod(shown, "positionViewAtEnd");
            QTest::qWait(50);
            QMetaObject::invokeMethod(shown, "positionViewAtBeginning");
            QTest::qWait(50);
        }
        page()->setProperty("currentTab", 0);
        QTest::qWait(50);
        click(item("backButton"));
        // An empty name means that the navigator is back at its first page, as page() returns null
        // below a depth of two.
        QTRY_COMPARE(pageName(), QString());
        QTest::qWait(100);
        // Taken last, after the page has closed and had time to go, so warnings from its
        // destruction count too.
        const QStringList warnings = m_warnings->takeAll();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void closeSheet() {
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        QTRY_VERIFY(!overlayShown());
    }
    // Whether a popup still lies over the page (one closing included).
    bool overlayShown() const {
        const auto popups = m_window->findChildren<QObject *>();
        // Only modal popups count, as those are the ones that block the page below. A popup stays
        // visible through its closing transition and so counts until the end.
        return std::any_of(popups.begin(), popups.end(), [](QObject *o) {
            return o->inherits("QQuickPopup") && o->property("modal").toBool() &&
                   o->property("visible").toBool();
        });
    }

    QQuickItem *navigator() const {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    QQuickItem *page() const {
        // With a depth of one only the tab's root is on the stack and no page has been opened over
        // it.
        if (!navigator() || navigator()->property("depth").toInt() < 2) return nullptr;
        return navigator()->property("currentItem").value<QQuickItem *>();
    }
    QString pageName() const { return page() ? page()->objectName() : QString(); }
    static QString textOf(QQuickItem *root, const char *name) {
        QQuickItem *found = findVisible(root, QString::fromLatin1(name));
        // A missing item gives a marker text, so a comparison fails with a readable message
        // instead of crashing on null.
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    static QPoint centreOf(QQuickItem *target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // The pointer goes to the target first, as a user's does: a mouse area
    // takes no press at a point the pointer never moved to.
    void click(QQuickItem *target) {
        QVERIFY(target);
        // A press on a list or a tab row still moving stops it instead of
        // reaching the tile: wait until everything under the tile stands.
        for (QQuickItem *up = target; up; up = up->parentItem()) {
            if (up->metaObject()->indexOfProperty("moving") >= 0)
                QTRY_VERIFY(!up->property("moving").toBool());
        }
        QTest::mouseMove(m_window, centreOf(target));
        clickItem(m_window, target);
    }
    void activate(QQuickItem *target) {
        QVERIFY(target);
        // The Return key goes to the item with the focus, so the tile has to hold it before the
        // key is sent.
        target->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
    }
    void longPress(QQuickItem *target) {
        QVERIFY(target);
        QTest::mouseMove(m_window, centreOf(target));
        QTest::mousePress(m_window, Qt::LeftButton, {}, centreOf(target));
        // Held well beyond Qt's default press-and-hold interval of 800 ms, so the hold is
        // recognised before the release.
        QTest::qWait(1200);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, centreOf(target));
    }

    // Whether a shown image under root holds the downloaded picture.
    static bool shownPicture(QQuickItem *root) {
        // The comparison is with the downloaded bytes themselves, so a placeholder doesn't count.
        // The search goes through the visual children and stops at the first match.
        if (root->isVisible() && root->property("bytes").toByteArray() == picture()) return true;
        const auto children = root->childItems();
        return std::any_of(children.begin(), children.end(), &shownPicture);
    }
    static bool hasIcon(QQuickItem *root, const QString& name) {
        // Other items may have a "name" property too, so the type is checked as well. QML types
        // carry a generated suffix in their class name, hence only its beginning is compared.
        if (root->isVisible() && root->metaObject()->indexOfProperty("name") >= 0 &&
            root->property("name").toString() == name &&
            QByteArray(root->metaObject()->className()).startsWith("AppIcon"))
            return true;
        const auto children = root->childItems();
        return std::any_of(children.begin(), children.end(),
                           [&name](QQuickItem *child) { return hasIcon(child, name); });
    }
    // The tile's picture dialog.
    static QObject *previewOf(QQuickItem *tile) {
        // The search follows object ownership and not the visual tree, so it finds the dialog
        // although it is drawn in the overlay. It returns null while the tile has none, which
        // waiting callers test for first.
        for (QObject *child : tile->findChildren<QObject *>()) {
            if (child->inherits("QQuickDialog")) return child;
        }
        return nullptr;
    }

    // Set anew for each test with the records; the task test derives its expected due dates from
    // it.
    QDateTime m_due;
};

KORVALT_TEST_MAIN(TestProjectTabsViews)

}  // namespace tst_project_tabs_views
#include "tst_project_tabs_views.moc"
