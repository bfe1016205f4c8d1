// A press acts on what the user sees on top, and only on it: real mouse
// presses, long presses and touch long presses on the rows of sheets opened
// over screens full of records, a click beside and on toasts, and the
// reminder question over a pushed page. Each case counts what reacted: the
// sheets and dialogs that opened, the records that changed, the page and tab.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/repos/project_templates.h"
#include "core/repos/repos.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointingDevice>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>

namespace tst_presses {

namespace {

enum class Press { Click, LongPress, TouchLongPress };

// Longer than the platform's press-and-hold interval (800 ms).
constexpr int kHoldMs = 1200;

// Every record of the store, as text: a save or a removal anywhere changes it.
QString recordsOf(std::initializer_list<RecordRepoModel *> repos) {
    QString all;
    for (RecordRepoModel *repo : repos) {
        all += repo->collection() + u':';
        for (int row = 0; row < repo->count(); ++row)
            all += QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(repo->get(row)))
                                         .toJson(QJsonDocument::Compact));
        all += u'\n';
    }
    return all;
}

QString everyRecord() {
    return recordsOf({&clientsRepoProvider(), &projectsRepoProvider(), &milestonesRepoProvider(),
                      &tasksRepoProvider(), &timeEntriesRepoProvider(), &notesRepoProvider(),
                      &scopeChangesRepoProvider(), &expensesRepoProvider(),
                      &ledgerEntriesRepoProvider(), &ledgerRulesRepoProvider(),
                      &projectTemplatesRepoProvider()});
}

QPoint centreOf(QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A page whose bottom button lies under where toasts float.
const char *kToastPageQml = R"(
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

ApplicationWindow {
    id: window
    width: 480
    height: 640
    visible: true
    property int pageClicks: 0
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    SnackLayer {}
    Button {
        objectName: "pageButton"
        x: 0; y: parent.height - 72; width: parent.width; height: 72
        text: "New task"
        onClicked: window.pageClicks++
    }
}
)";

// The kit's tappable pieces on a page, each counting its taps, and a tall
// sheet to open over them.
const char *kKitPiecesQml = R"(
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

ApplicationWindow {
    id: window
    width: 480
    height: 640
    visible: true
    property int taps: 0
    function openSheet(height) { Ui.showAppSheet(window.contentItem, tall, {implicitHeight: height}, null) }
    Component {
        id: tall
        Item { implicitWidth: 480; implicitHeight: 600 }
    }
    Column {
        x: 20; y: 160; width: 440; spacing: 24
        PickerBox { objectName: "pickerBox"; width: parent.width; text: "Today"; onTapped: window.taps++ }
        StatusChip { objectName: "statusChip"; label: "Open"; tappable: true; onTapped: window.taps++ }
        SegmentedButton {
            objectName: "segmentedButton"; width: parent.width; labels: ["Day", "Week"]
            onSelected: window.taps++
        }
        SheetTabs { objectName: "sheetTabs"; width: parent.width; labels: ["One", "Two"]; onChanged: window.taps++ }
    }
}
)";

QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

}  // namespace

class TestPresses : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void aRuleRowOverTheMonthAnswersItsPressesAlone_data();
    void aRuleRowOverTheMonthAnswersItsPressesAlone();
    void undoOverTheRulesSheetRestoresTheRuleAndKeepsTheSheet_data();
    void undoOverTheRulesSheetRestoresTheRuleAndKeepsTheSheet();
    void undoOverTheTemplatesSheetRestoresTheTemplateAndKeepsTheSheet_data();
    void undoOverTheTemplatesSheetRestoresTheTemplateAndKeepsTheSheet();
    void aSheetOverTheDashboardKeepsItsPressesFromTheTiles_data();
    void aSheetOverTheDashboardKeepsItsPressesFromTheTiles();
    void aClickUnderAToastWithoutAnActionReachesThePage_data();
    void aClickUnderAToastWithoutAnActionReachesThePage();
    void aToastsActionTakesOnlyItsOwnClick();
    void aKitPieceUnderASheetTakesNoPress_data();
    void aKitPieceUnderASheetTakesNoPress();
    void aPressUnderAToastWithoutAnActionReachesTheSheet_data();
    void aPressUnderAToastWithoutAnActionReachesTheSheet();
    void theReminderQuestionWaitsForTheShellsPageAndADismissalIsNoAnswer();

  private:
    static void pressesAndLanguages();
    // A real press at the item's centre: a click, a mouse held down, or a
    // finger held down.
    void press(QQuickItem *target, Press kind);
    void pressAt(QPoint at, Press kind);
    void click(QQuickItem *target) { press(target, Press::Click); }
    // The ledger tab of the seeded account with its rules sheet open.
    void openRulesSheet(const QString& language);
    // Presses on the undo toast over the open sheet that miss its button (its
    // message, its two ends beside the sheet): none
    // closes the sheet, runs the undo or dismisses the toast.
    void pressesBesideTheUndoKeepTheSheet(const QString& sheetName);
    // Closes the topmost sheet or dialog with Escape, once it has come in.
    void closeTopmost();
    [[nodiscard]] bool popupMoving() const;
    [[nodiscard]] int depth() const {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"))
            ->property("depth")
            .toInt();
    }
    QQuickItem *waitFor(const QString& name) {
        if (!QTest::qWaitFor([&] { return item(name) != nullptr; }, 4000)) return nullptr;
        return item(name);
    }
    void run(QObject *scope, const QString& js);

    QPointingDevice *m_touch = nullptr;
};

void TestPresses::initTestCase() {
    prepareViews();
    // One touch device for the program, kept to its end: each one made
    // stays registered with the window system.
    static QPointingDevice *const touch = QTest::createTouchDevice();
    m_touch = touch;
}

void TestPresses::cleanup() {
    if (m_window) {
        popupRegistryProvider().closeAll();
        snackHostProvider().dismiss(snackHostProvider().toastId());
        QTest::qWait(20);
    }
    tearDownView();
}

void TestPresses::pressesAndLanguages() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    for (const char *language : {"fa", "en"}) {
        QTest::addRow("%s click", language) << QString::fromLatin1(language) << int(Press::Click);
        QTest::addRow("%s long press", language)
            << QString::fromLatin1(language) << int(Press::LongPress);
        QTest::addRow("%s touch long press", language)
            << QString::fromLatin1(language) << int(Press::TouchLongPress);
    }
}

void TestPresses::press(QQuickItem *target, Press kind) {
    QVERIFY(target);
    pressAt(centreOf(target), kind);
}

void TestPresses::pressAt(QPoint at, Press kind) {
    // The pointer comes there first, as a hand moves it.
    if (kind != Press::TouchLongPress) {
        QTest::mouseMove(m_window, at);
        QTest::qWait(50);
    }
    switch (kind) {
        case Press::Click:
            QTest::mousePress(m_window, Qt::LeftButton, {}, at);
            QTest::mouseRelease(m_window, Qt::LeftButton, {}, at, 80);
            break;
        case Press::LongPress:
            // The release is stamped that much later too, as a held button's
            // is: Qt tells a tap from a hold by the events' stamps.
            QTest::mousePress(m_window, Qt::LeftButton, {}, at);
            QTest::qWait(kHoldMs);
            QTest::mouseRelease(m_window, Qt::LeftButton, {}, at, kHoldMs);
            break;
        case Press::TouchLongPress:
            QTest::touchEvent(m_window, m_touch).press(0, at);
            QTest::qWait(kHoldMs);
            QTest::touchEvent(m_window, m_touch).release(0, at);
            break;
    }
    // Whatever the press opens, it has opened by now.
    QTest::qWait(300);
}

bool TestPresses::popupMoving() const {
    const auto popups = m_window->findChildren<QObject *>();
    return std::any_of(popups.begin(), popups.end(), [](QObject *o) {
        return o->inherits("QQuickPopup") && o->property("visible").toBool() &&
               !o->property("opened").toBool();
    });
}

void TestPresses::closeTopmost() {
    QTRY_VERIFY(!popupMoving());
    const int open = popupRegistryProvider().openCount();
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(popupRegistryProvider().openCount(), open - 1);
    QTRY_VERIFY(!popupMoving());
}

void TestPresses::run(QObject *scope, const QString& js) {
    QQmlExpression call(qmlContext(scope), scope, js);
    call.evaluate();
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
}

void TestPresses::openRulesSheet(const QString& language) {
    useLanguage(language);
    givenSeededAccount(language);
    // Short enough that the sheet's rows lie over the month's tiles.
    QVERIFY(showApp(QSize(1100, 760)));
    homeTabProvider().setTab(HomeTab::Finance);
    QQuickItem *tabs = waitFor(QStringLiteral("financeTabs"));
    QVERIFY(tabs);
    tabs->setProperty("currentIndex", 4);
    QTRY_VERIFY(item(QStringLiteral("ledgerTile")));
    QTRY_VERIFY(!item(QStringLiteral("financePages"))->property("moving").toBool());
    QTest::qWait(200);
    // Opened as its button's click does: the presses under test come after.
    QQuickItem *rulesButton = waitFor(QStringLiteral("ledgerRulesButton"));
    QVERIFY(rulesButton);
    QVERIFY(QMetaObject::invokeMethod(rulesButton, "clicked"));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("ledgerRuleTile")), 10000);
    QTRY_VERIFY(!popupMoving());
    QCOMPARE(popupRegistryProvider().openCount(), 1);
}

void TestPresses::pressesBesideTheUndoKeepTheSheet(const QString& sheetName) {
    QQuickItem *undo = item(QStringLiteral("snackAction"));
    QVERIFY(undo);
    QQuickItem *face = undo;
    while (face && face->objectName() != QStringLiteral("snackToast")) face = face->parentItem();
    QVERIFY(face);
    QQuickItem *sheetItem = item(sheetName);
    QVERIFY(sheetItem);
    const QRectF toast = sceneRect(face);
    const QRectF button = sceneRect(undo);
    const QRectF sheet = sceneRect(sheetItem);
    // The toast spans the page, wider than the sheet: its ends lie on the scrim.
    QVERIFY2(toast.left() < sheet.left() && toast.right() > sheet.right(),
             "the toast must reach past the sheet on both sides");
    const int count = popupRegistryProvider().openCount();
    const int shown = snackHostProvider().toastId();
    const QString records = everyRecord();
    const QList<QPoint> points = {
        sceneRect(item(QStringLiteral("snackMessage"))).center().toPoint(),
        QPoint(int(toast.left()) + 4, int(toast.center().y())),
        QPoint(int(toast.right()) - 4, int(toast.center().y())),
    };
    for (const QPoint at : points) {
        QVERIFY(toast.contains(at) && !button.contains(at));
        pressAt(at, Press::Click);
        QCOMPARE(popupRegistryProvider().openCount(), count);
        QVERIFY(item(sheetName));
        QCOMPARE(snackHostProvider().toastId(), shown);
        QCOMPARE(everyRecord(), records);
    }
}

void TestPresses::aRuleRowOverTheMonthAnswersItsPressesAlone_data() {
    pressesAndLanguages();
}

// The month's tiles lie under the sheet; each rule row answers its own tap
// (its form) and long press (its delete question), and no tile beneath does.
void TestPresses::aRuleRowOverTheMonthAnswersItsPressesAlone() {
    QFETCH(QString, language);
    QFETCH(int, kind);
    openRulesSheet(language);
    if (QTest::currentTestFailed()) return;
    const QList<QQuickItem *> rules =
        allVisible(m_window->contentItem(), QStringLiteral("ledgerRuleTile"));
    const QList<QQuickItem *> tiles =
        allVisible(m_window->contentItem(), QStringLiteral("ledgerTile"));
    QVERIFY(!rules.isEmpty());
    // The case is only worth its name where a tile lies under a rule.
    const bool overTiles = std::any_of(rules.begin(), rules.end(), [&tiles](QQuickItem *rule) {
        return std::any_of(tiles.begin(), tiles.end(), [rule](QQuickItem *tile) {
            return sceneRect(tile).contains(centreOf(rule));
        });
    });
    QVERIFY(overTiles);
    const QRectF sheet = sceneRect(item(QStringLiteral("ledgerRulesSheet")));
    const int tab = homeTabProvider().tab();
    const int pages = depth();
    int pressed = 0;
    for (QQuickItem *rule : rules) {
        if (!sheet.contains(centreOf(rule))) continue;  // scrolled out of the sheet
        ++pressed;
        const QString records = everyRecord();
        press(rule, Press(kind));
        // One thing opened over the sheet, and it is the rule's own.
        QTRY_VERIFY(!popupMoving());
        QCOMPARE(popupRegistryProvider().openCount(), 2);
        if (Press(kind) == Press::Click) {
            QVERIFY(item(QStringLiteral("ledgerRuleTitle")));
            QVERIFY(
                allVisible(m_window->contentItem(), QStringLiteral("confirmMessage")).isEmpty());
        } else {
            const QList<QQuickItem *> questions =
                allVisible(m_window->contentItem(), QStringLiteral("confirmMessage"));
            QCOMPARE(questions.size(), 1);
            QCOMPARE(questions.first()->property("text").toString(),
                     Localization::text("ledger.rule_delete_confirm"));
            QVERIFY(!item(QStringLiteral("ledgerRuleTitle")));
        }
        QVERIFY(!item(QStringLiteral("ledgerEntryTitle")));  // no tile's form beneath
        QCOMPARE(everyRecord(), records);
        QCOMPARE(homeTabProvider().tab(), tab);
        QCOMPARE(depth(), pages);
        closeTopmost();
        QCOMPARE(popupRegistryProvider().openCount(), 1);
    }
    QVERIFY(pressed > 0);
    const QStringList warnings = takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestPresses::undoOverTheRulesSheetRestoresTheRuleAndKeepsTheSheet_data() {
    languageRows();
}

// Confirmed, the long-pressed rule goes and the month's entries stay; undo in
// the toast over the sheet brings the rule back and the sheet stays open.
void TestPresses::undoOverTheRulesSheetRestoresTheRuleAndKeepsTheSheet() {
    QFETCH(QString, language);
    openRulesSheet(language);
    if (QTest::currentTestFailed()) return;
    const QString entries = recordsOf({&ledgerEntriesRepoProvider()});
    const int rulesBefore = ledgerRulesRepoProvider().count();
    const QString rules = recordsOf({&ledgerRulesRepoProvider()});
    press(item(QStringLiteral("ledgerRuleTile")), Press::LongPress);
    QTRY_COMPARE(allVisible(m_window->contentItem(), QStringLiteral("confirmAccept")).size(), 1);
    QTRY_VERIFY(!popupMoving());
    click(item(QStringLiteral("confirmAccept")));
    QTRY_COMPARE(ledgerRulesRepoProvider().count(), rulesBefore - 1);
    QCOMPARE(recordsOf({&ledgerEntriesRepoProvider()}), entries);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QVERIFY(item(QStringLiteral("ledgerRulesSheet")));

    QQuickItem *undo = nullptr;
    QTRY_VERIFY((undo = item(QStringLiteral("snackAction"))) != nullptr);
    QTRY_VERIFY(undo->opacity() > 0.99);
    QTest::qWait(250);  // the toast has slid into place
    pressesBesideTheUndoKeepTheSheet(QStringLiteral("ledgerRulesSheet"));
    if (QTest::currentTestFailed()) return;
    click(undo);
    QTRY_COMPARE(ledgerRulesRepoProvider().count(), rulesBefore);
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    QVERIFY(item(QStringLiteral("ledgerRulesSheet")));
    QVERIFY(!item(QStringLiteral("ledgerEntryTitle")));
    QVERIFY(!snackHostProvider().isShown());
    QCOMPARE(recordsOf({&ledgerEntriesRepoProvider()}), entries);
    // The rule is back as it was, and shown in the open sheet.
    const QString restored = recordsOf({&ledgerRulesRepoProvider()});
    QCOMPARE(restored.size(), rules.size());
    QTRY_COMPARE(allVisible(m_window->contentItem(), QStringLiteral("ledgerRuleTile")).size(),
                 rulesBefore);
}

void TestPresses::undoOverTheTemplatesSheetRestoresTheTemplateAndKeepsTheSheet_data() {
    languageRows();
}

void TestPresses::undoOverTheTemplatesSheetRestoresTheTemplateAndKeepsTheSheet() {
    QFETCH(QString, language);
    useLanguage(language);
    givenSeededAccount(language);
    int n = 0;
    for (const char *name : {"Logo pack", "Site"}) {
        ProjectTemplate t;
        t.uuid = uuidOf(900 + ++n);
        t.name = QString::fromLatin1(name);
        t.createdAt = QDateTime::currentDateTime();
        projectTemplatesRepoProvider().save(t);
    }
    QVERIFY(showApp(QSize(1100, 760)));
    homeTabProvider().setTab(HomeTab::Projects);
    QQuickItem *screen = waitFor(QStringLiteral("projectsScreen"));
    QVERIFY(screen);
    run(screen, QStringLiteral("createProject()"));
    QQuickItem *fromTemplate = waitFor(QStringLiteral("fromTemplateButton"));
    QVERIFY(fromTemplate);
    QTRY_VERIFY(
        !m_window->findChild<QQuickItem *>(QStringLiteral("navigator"))->property("busy").toBool());
    click(fromTemplate);
    QTRY_COMPARE(allVisible(m_window->contentItem(), QStringLiteral("templateCard")).size(), 2);
    QTRY_VERIFY(!popupMoving());
    const QString others = recordsOf({&projectsRepoProvider(), &ledgerRulesRepoProvider()});
    const int pages = depth();

    click(allVisible(m_window->contentItem(), QStringLiteral("templateDeleteButton")).first());
    QTRY_VERIFY(item(QStringLiteral("confirmAccept")));
    QTRY_VERIFY(!popupMoving());
    click(item(QStringLiteral("confirmAccept")));
    QTRY_COMPARE(projectTemplatesRepoProvider().count(), 1);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_COMPARE(allVisible(m_window->contentItem(), QStringLiteral("templateCard")).size(), 1);

    QQuickItem *undo = nullptr;
    QTRY_VERIFY((undo = item(QStringLiteral("snackAction"))) != nullptr);
    QTRY_VERIFY(undo->opacity() > 0.99);
    QTest::qWait(250);
    pressesBesideTheUndoKeepTheSheet(QStringLiteral("projectTemplatesSheet"));
    if (QTest::currentTestFailed()) return;
    click(undo);
    QTRY_COMPARE(projectTemplatesRepoProvider().count(), 2);
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_COMPARE(allVisible(m_window->contentItem(), QStringLiteral("templateCard")).size(), 2);
    QCOMPARE(depth(), pages);
    QCOMPARE(recordsOf({&projectsRepoProvider(), &ledgerRulesRepoProvider()}), others);
}

void TestPresses::aSheetOverTheDashboardKeepsItsPressesFromTheTiles_data() {
    pressesAndLanguages();
}

// The dashboard's cards and tiles answer taps; a sheet over them takes every
// press on itself, wherever it lands on the sheet.
void TestPresses::aSheetOverTheDashboardKeepsItsPressesFromTheTiles() {
    QFETCH(QString, language);
    QFETCH(int, kind);
    useLanguage(language);
    givenSeededAccount(language);
    QVERIFY(showApp(QSize(1100, 760)));
    QQuickItem *dashboard = waitFor(QStringLiteral("dashboardScreen"));
    QVERIFY(dashboard);
    QTest::qWait(300);
    click(waitFor(QStringLiteral("dashboardNewTask")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_VERIFY(!popupMoving());
    QQuickItem *sheet = m_window->contentItem();
    for (QQuickItem *popup :
         allOfQmlType(m_window->contentItem(), QStringLiteral("QQuickPopupItem"))) {
        if (popup->isVisible() && popup->height() > 100) sheet = popup;
    }
    QVERIFY(sheet != m_window->contentItem());
    const QRectF area = sceneRect(sheet);
    const QString records = everyRecord();
    const int tab = homeTabProvider().tab();
    const int pages = depth();
    // Across the sheet's top band (its handle and title), over the cards.
    for (qreal fx : {0.2, 0.5, 0.8}) {
        const QPoint at(int(area.left() + fx * area.width()), int(area.top() + 10));
        pressAt(at, Press(kind));
        QCOMPARE(homeTabProvider().tab(), tab);
        QCOMPARE(depth(), pages);
        QCOMPARE(popupRegistryProvider().openCount(), 1);
    }
    QCOMPARE(everyRecord(), records);
}

void TestPresses::aClickUnderAToastWithoutAnActionReachesThePage_data() {
    languageRows();
}

// The page's bottom button lies under a toast: a click on the toast reaches
// the button, as a click beside the toast would.
void TestPresses::aClickUnderAToastWithoutAnActionReachesThePage() {
    QFETCH(QString, language);
    useLanguage(language);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QString error;
    std::unique_ptr<QQuickWindow> window(showQmlWindow(
        &engine, kToastPageQml, QUrl(QStringLiteral("qrc:/tst_presses/Page.qml")), &error));
    QVERIFY2(window, qPrintable(error));
    QQuickWindow *w = window.get();
    QQuickItem *button = findVisible(w->contentItem(), QStringLiteral("pageButton"));
    QVERIFY(button);
    snackHostProvider().showSnack(QStringLiteral("CSV file saved"));
    QQuickItem *toast = nullptr;
    QTRY_VERIFY((toast = findVisible(w->contentItem(), QStringLiteral("snackToast"))));
    QTest::qWait(300);
    const QRectF toastRect = sceneRect(toast);
    const QRectF buttonRect = sceneRect(button);
    QVERIFY2(toastRect.intersects(buttonRect), "the toast must lie over the button");
    const QPoint at = toastRect.intersected(buttonRect).center().toPoint();
    for (int i = 1; i <= 2; ++i) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTRY_COMPARE(w->property("pageClicks").toInt(), i);
    }
    QVERIFY(snackHostProvider().isShown());
    snackHostProvider().dismiss(snackHostProvider().toastId());
    QTest::qWait(20);
}

// With an action the toast takes the presses on itself: its action runs
// once, and the page button under its message sees nothing.
void TestPresses::aToastsActionTakesOnlyItsOwnClick() {
    useLanguage(QStringLiteral("en"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QString error;
    std::unique_ptr<QQuickWindow> window(showQmlWindow(
        &engine, kToastPageQml, QUrl(QStringLiteral("qrc:/tst_presses/Page.qml")), &error));
    QVERIFY2(window, qPrintable(error));
    QQuickWindow *w = window.get();
    int actions = 0;
    SnackOptions options;
    options.actionLabel = QStringLiteral("Undo");
    options.onAction = [&actions] { ++actions; };
    snackHostProvider().showSnack(QStringLiteral("Deleted"), options);
    QQuickItem *message = nullptr;
    QTRY_VERIFY((message = findVisible(w->contentItem(), QStringLiteral("snackMessage"))));
    QQuickItem *action = findVisible(w->contentItem(), QStringLiteral("snackAction"));
    QVERIFY(action);
    QTest::qWait(300);
    // On the message: the toast's own surface, nothing happens below.
    QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(message));
    QTest::qWait(100);
    QCOMPARE(w->property("pageClicks").toInt(), 0);
    QCOMPARE(actions, 0);
    QVERIFY(snackHostProvider().isShown());
    QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(action));
    QTRY_COMPARE(actions, 1);
    QTest::qWait(100);
    QCOMPARE(w->property("pageClicks").toInt(), 0);
    QVERIFY(!snackHostProvider().isShown());
}

void TestPresses::aPressUnderAToastWithoutAnActionReachesTheSheet_data() {
    pressesAndLanguages();
}

// A toast without an action over the rules sheet lies over its last rule:
// a press there answers as the rule does, as if no toast were shown, and a
// press on the toast beside the sheet lands on the scrim and closes it.
void TestPresses::aPressUnderAToastWithoutAnActionReachesTheSheet() {
    QFETCH(QString, language);
    QFETCH(int, kind);
    openRulesSheet(language);
    if (QTest::currentTestFailed()) return;
    snackHostProvider().showSnack(QStringLiteral("CSV file saved"));
    QQuickItem *face = nullptr;
    QTRY_VERIFY((face = item(QStringLiteral("snackToast"))) != nullptr);
    QTest::qWait(300);  // the toast has slid into place
    const QRectF toast = sceneRect(face);
    const QRectF sheet = sceneRect(item(QStringLiteral("ledgerRulesSheet")));
    QQuickItem *under = nullptr;
    for (QQuickItem *rule : allVisible(m_window->contentItem(), QStringLiteral("ledgerRuleTile"))) {
        if (sceneRect(rule).intersected(sheet).intersects(toast)) under = rule;
    }
    QVERIFY2(under, "a rule must lie under the toast");
    const QPoint at = sceneRect(under).intersected(sheet).intersected(toast).center().toPoint();
    const QString records = everyRecord();
    pressAt(at, Press(kind));
    QTRY_VERIFY(!popupMoving());
    QCOMPARE(popupRegistryProvider().openCount(), 2);
    if (Press(kind) == Press::Click) {
        QVERIFY(item(QStringLiteral("ledgerRuleTitle")));
    } else {
        const QList<QQuickItem *> questions =
            allVisible(m_window->contentItem(), QStringLiteral("confirmMessage"));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first()->property("text").toString(),
                 Localization::text("ledger.rule_delete_confirm"));
    }
    QCOMPARE(everyRecord(), records);
    closeTopmost();
    QCOMPARE(popupRegistryProvider().openCount(), 1);

    // Beside the sheet the toast lies over the scrim alone.
    QVERIFY(toast.left() < sheet.left());
    if (!snackHostProvider().isShown())
        snackHostProvider().showSnack(QStringLiteral("CSV file saved"));
    QTRY_VERIFY(item(QStringLiteral("snackToast")));
    pressAt(QPoint(int(toast.left()) + 4, int(toast.center().y())), Press::Click);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QCOMPARE(everyRecord(), records);
}

void TestPresses::aKitPieceUnderASheetTakesNoPress_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("onTopBand");
    QTest::addColumn<int>("kind");
    for (const char *piece : {"pickerBox", "statusChip", "segmentedButton", "sheetTabs"}) {
        for (const bool band : {true, false}) {
            const char *where = band ? "top band" : "body";
            QTest::addRow("%s %s click", piece, where)
                << QString::fromLatin1(piece) << band << int(Press::Click);
            QTest::addRow("%s %s touch long press", piece, where)
                << QString::fromLatin1(piece) << band << int(Press::TouchLongPress);
        }
    }
}

// A press on a sheet lying over a tappable kit piece stays on the sheet,
// on the band at its top (where a drag closes it) as on its body; the same
// press with no sheet taps the piece.
void TestPresses::aKitPieceUnderASheetTakesNoPress() {
    QFETCH(QString, piece);
    QFETCH(bool, onTopBand);
    QFETCH(int, kind);
    useLanguage(QStringLiteral("en"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QString error;
    std::unique_ptr<QQuickWindow> window(showQmlWindow(
        &engine, kKitPiecesQml, QUrl(QStringLiteral("qrc:/tst_presses/Pieces.qml")), &error));
    QVERIFY2(window, qPrintable(error));
    QQuickWindow *w = window.get();
    std::swap(m_window, w);
    const auto restore = qScopeGuard([&] { std::swap(m_window, w); });
    QQuickItem *target = findVisible(m_window->contentItem(), piece);
    QVERIFY(target);
    const QRectF rect = sceneRect(target);
    const QPoint at(int(rect.left() + rect.width() * 0.75), int(rect.center().y()));
    // Right of the centre: the second segment or tab, the one not chosen.
    // With nothing over it, a tap there taps the piece.
    pressAt(at, Press::Click);
    QCOMPARE(m_window->property("taps").toInt(), 1);

    // The sheet's top reaches 20 px above the point, or far above it.
    const int height = onTopBand ? m_window->height() - at.y() + 20 : 600;
    run(m_window, QStringLiteral("openSheet(%1)").arg(height));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_VERIFY(!popupMoving());
    QQuickItem *sheet = nullptr;
    for (QQuickItem *popup :
         allOfQmlType(m_window->contentItem(), QStringLiteral("QQuickPopupItem")))
        if (popup->isVisible()) sheet = popup;
    QVERIFY(sheet);
    QVERIFY2(sceneRect(sheet).contains(at), "the sheet must lie over the piece");
    pressAt(at, Press(kind));
    QCOMPARE(m_window->property("taps").toInt(), 1);
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    closeTopmost();
    QCOMPARE(popupRegistryProvider().openCount(), 0);
}

// Opened Clients just after signing in: the question waits until the shell
// is back on top, and closing it without an answer keeps reminders on and the
// question for the next start.
void TestPresses::theReminderQuestionWaitsForTheShellsPageAndADismissalIsNoAnswer() {
    useLanguage(QStringLiteral("en"));
    givenSignedInApp();
    LocalStore::setSetting(QStringLiteral("reminders_permission_asked"), std::nullopt);
    QVERIFY(RemindersEnabled::shouldPrompt());
    QVERIFY(remindersEnabledProvider().enabled());
    QVERIFY(showApp(QSize(1100, 760)));
    homeTabProvider().setTab(HomeTab::More);
    click(waitFor(QStringLiteral("openClients")));
    QTRY_VERIFY(item(QStringLiteral("clientsScreen")));
    QCOMPARE(depth(), 2);
    // Well past the question's 2 s: nothing over the pushed page.
    QTest::qWait(3000);
    QCOMPARE(popupRegistryProvider().openCount(), 0);
    QVERIFY(!item(QStringLiteral("remindersLater")));
    QVERIFY(RemindersEnabled::shouldPrompt());

    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(depth(), 1);
    QTRY_VERIFY(item(QStringLiteral("remindersLater")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_VERIFY(!popupMoving());
    // A click beside the sheet dismisses it: no answer.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QTest::qWait(200);
    QVERIFY(remindersEnabledProvider().enabled());
    QVERIFY(RemindersEnabled::shouldPrompt());
    QCOMPARE(depth(), 1);
}

KORVALT_TEST_MAIN(TestPresses)

}  // namespace tst_presses
#include "tst_presses.moc"
