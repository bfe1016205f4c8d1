/*
 * Builds the QML views found in the application's resources one by one, inside a window that is
 * never shown, and requires that nothing is printed meanwhile. The data method scans the resource
 * folder and makes a row per file and language. The test method turns a row into a component,
 * gives it the values from requiredProperties, attaches it to the window and completes it. Store,
 * engine and window are shared by the rows. Values and parent have to be set between beginCreate
 * and completeCreate, since QML reports required properties still unset at completion.
 */
#include "core/l10n/localization.h"
#include "features/calendar/calendar_presenter.h"
#include "features/projects/milestones_model.h"
#include "features/projects/project_detail_presenter.h"
#include "features/projects/project_tabs.h"
#include "features/tasks/task_form_controller.h"
#include "features/tasks/tasks_screen_presenter.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_qml_smoke {

namespace {

// Views that cannot stand without a value; everything else must build with its defaults.
// A stand-in for the page a project tab is shown on; lives as long as the run.
QVariant pageItem() {
    // Created on the first call and shared by the table entries that need a page. It has no parent
    // and nothing here deletes it, so the pointer in the table stays valid when a view under test
    // is deleted.
    static QQuickItem *page = new QQuickItem;
    return QVariant::fromValue(page);
}

// Looks up the values by bare file name, such as "ProjectCard.qml", without the folder, so two
// views of the same name in different folders would get the same values. A new view with required
// properties needs an entry that covers each of them, or its creation fails.
QVariantMap requiredProperties(const QString& file) {
    // Filled on the first call, not at program start, when there would be no application object
    // yet for the items and presenters made here. Later calls reuse the same objects, in both
    // languages.
    static const QHash<QString, QVariantMap> table = {
        {QStringLiteral("StartupError.qml"),
         {{QStringLiteral("errorText"), QStringLiteral("error")}}},
        {QStringLiteral("TaskExportSheet.qml"),
         {{QStringLiteral("screenController"), QVariant::fromValue(new TasksScreenPresenter)}}},
        {QStringLiteral("TaskOverview.qml"),
         {{QStringLiteral("form"), QVariant::fromValue(new TaskFormController)}}},
        {QStringLiteral("ProjectMilestonesTab.qml"), {{QStringLiteral("page"), pageItem()}}},
        {QStringLiteral("ProjectMoneyTab.qml"), {{QStringLiteral("page"), pageItem()}}},
        {QStringLiteral("ProjectTasksTab.qml"), {{QStringLiteral("page"), pageItem()}}},
        {QStringLiteral("ProjectTimeTab.qml"), {{QStringLiteral("page"), pageItem()}}},
        {QStringLiteral("ProjectTaskFiles.qml"),
         {{QStringLiteral("files"), QVariant::fromValue(new ProjectFilesModel)},
          {QStringLiteral("page"), pageItem()}}},
        {QStringLiteral("ProjectScopeSection.qml"), {{QStringLiteral("page"), pageItem()}}},
        {QStringLiteral("ProjectPartSection.qml"),
         {{QStringLiteral("rows"), QVariant::fromValue(new MilestonesModel)},
          {QStringLiteral("page"), pageItem()},
          {QStringLiteral("projectUuid"), QString()},
          {QStringLiteral("sheetFile"), QStringLiteral("ProjectMilestoneSheet.qml")}}},
        {QStringLiteral("ProjectOverviewTab.qml"),
         {{QStringLiteral("page"), pageItem()},
          {QStringLiteral("detail"), QVariant::fromValue(new ProjectDetailPresenter)}}},
        {QStringLiteral("FinanceListRow.qml"),
         {{QStringLiteral("index"), 0},
          {QStringLiteral("kind"), QStringLiteral("invoice")},
          {QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
          {QStringLiteral("title"), QStringLiteral("1404-0001")},
          {QStringLiteral("subtitle"), QStringLiteral("Sara")},
          {QStringLiteral("amountText"), QStringLiteral("1,000 tomans")},
          {QStringLiteral("receivedText"), QStringLiteral("0")},
          {QStringLiteral("remainingText"), QStringLiteral("1,000")},
          {QStringLiteral("remainingColor"), QStringLiteral("#F59E0B")},
          {QStringLiteral("statusLabel"), QStringLiteral("Sent")},
          {QStringLiteral("statusColor"), QStringLiteral("#3B82F6")},
          {QStringLiteral("icon"), QString()},
          {QStringLiteral("countText"), QString()},
          {QStringLiteral("isFirst"), true},
          {QStringLiteral("items"), QVariantList{}},
          {QStringLiteral("actionLabel"), QString()}}},
        {QStringLiteral("IncomeListTile.qml"), {{QStringLiteral("record"), QString()}}},
        {QStringLiteral("ExpenseListTile.qml"), {{QStringLiteral("record"), QString()}}},
        {QStringLiteral("DashboardDeadlineTile.qml"),
         {{QStringLiteral("index"), 0},
          {QStringLiteral("title"), QStringLiteral("Website")},
          {QStringLiteral("dateText"), QStringLiteral("Oct 5")},
          {QStringLiteral("overdue"), false},
          {QStringLiteral("iconName"), QStringLiteral("folder_open")}}},
        {QStringLiteral("ReportsRow.qml"),
         {{QStringLiteral("title"), QStringLiteral("Logo")},
          {QStringLiteral("sub"), QString()},
          {QStringLiteral("trailing"), QStringLiteral("Oct 5")},
          {QStringLiteral("iconName"), QStringLiteral("check_circle")},
          {QStringLiteral("accent"), QStringLiteral("primary")},
          {QStringLiteral("trailingAccent"), QStringLiteral("primary")},
          {QStringLiteral("hint"), false},
          {QStringLiteral("first"), true}}},
        {QStringLiteral("LedgerRowDelegate.qml"),
         {{QStringLiteral("index"), 0},
          {QStringLiteral("rowType"), QStringLiteral("tile")},
          {QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
          {QStringLiteral("icon"), QStringLiteral("home")},
          {QStringLiteral("iconFamily"), QString()},
          {QStringLiteral("title"), QStringLiteral("Rent")},
          {QStringLiteral("countText"), QString()},
          {QStringLiteral("totalText"), QString()},
          {QStringLiteral("tone"), 0},
          {QStringLiteral("changeText"), QString()},
          {QStringLiteral("first"), true},
          {QStringLiteral("subtitle"), QStringLiteral("Oct 5")},
          {QStringLiteral("chipText"), QStringLiteral("Monthly")},
          {QStringLiteral("chipTone"), 0},
          {QStringLiteral("instalmentText"), QStringLiteral("2 of 12")},
          {QStringLiteral("amountText"), QStringLiteral("1,000 tomans")},
          {QStringLiteral("paid"), false}}},
        {QStringLiteral("CalendarDayCell.qml"),
         {{QStringLiteral("day"), 5},
          {QStringLiteral("dayText"), QStringLiteral("5")},
          {QStringLiteral("label"), QStringLiteral("Oct 5, 2024")},
          {QStringLiteral("description"), QString()},
          {QStringLiteral("selected"), false},
          {QStringLiteral("today"), true},
          {QStringLiteral("shade"), 0.3},
          {QStringLiteral("hasEvents"), true}}},
        {QStringLiteral("CalendarEventRow.qml"),
         {{QStringLiteral("kind"), QStringLiteral("project")},
          {QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
          {QStringLiteral("title"), QStringLiteral("Site")},
          {QStringLiteral("subtitle"), QStringLiteral("Due date")},
          {QStringLiteral("target"), QStringLiteral("projects.detail")},
          {QStringLiteral("targetOptions"),
           QVariantMap{{QStringLiteral("projectUuid"),
                        QStringLiteral("00000000-0000-4000-8000-000000000001")}}}}},
        {QStringLiteral("CalendarMonthView.qml"),
         {{QStringLiteral("presenter"), QVariant::fromValue(new CalendarPresenter)}}},
        {QStringLiteral("ClientCard.qml"),
         {{QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
          {QStringLiteral("name"), QStringLiteral("Sara")},
          {QStringLiteral("company"), QStringLiteral("Noor Studio")},
          {QStringLiteral("avatar"), QStringLiteral("S")},
          {QStringLiteral("detail"), QStringLiteral("Projects: 1 · Received: 0")}}},
        {QStringLiteral("ProjectCard.qml"),
         {{QStringLiteral("values"),
           QVariantMap{
               {QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
               {QStringLiteral("title"), QStringLiteral("Website")},
               {QStringLiteral("statusLabel"), QStringLiteral("Active")},
               {QStringLiteral("statusColor"), QColor(Qt::blue)},
               {QStringLiteral("progress"), 0.5},
               {QStringLiteral("progressKnown"), true},
               {QStringLiteral("percentText"), QStringLiteral("50%")},
               {QStringLiteral("metaSpans"), QVariantList{}},
               {QStringLiteral("moneyLine"), QString()}}}}},
        {QStringLiteral("NoteCard.qml"),
         {{QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
          {QStringLiteral("title"), QStringLiteral("Call")},
          {QStringLiteral("preview"), QStringLiteral("first line")},
          {QStringLiteral("dateText"), QStringLiteral("Oct 5")},
          {QStringLiteral("pinned"), true}}},
    };
    // A file without an entry gives an empty map, which sets nothing, so the view keeps its own
    // defaults.
    return table.value(file);
}

}  // namespace

// Builds every view of the module offscreen, in both directions, and fails on
// any warning or error it prints.
class TestQmlSmoke : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyViewBuildsCleanly_data();
    void everyViewBuildsCleanly();

  private:
    // Views run with an open store in the app; here too.
    StoreFixture m_store;
    // Shared by the rows, so a QML singleton built in one row is still there in the later ones.
    QQmlEngine m_engine;
    // Declared after the store and the engine and therefore destroyed before them. It only lends
    // its content item as a parent for the views.
    QQuickWindow m_window;
};

void TestQmlSmoke::initTestCase() {
    prepareViews();
    m_store.open();
    // With this path an import of Korvalt.Kit is looked up under qrc:/Korvalt/Kit.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_window.resize(1024, 768);
}

void TestQmlSmoke::everyViewBuildsCleanly_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("language");
    QStringList files;
    // Reading the folder at run time means that a new view in the module is tested without being
    // listed anywhere.
    QDirIterator it(QStringLiteral(":/Korvalt"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    // QDirIterator promises no order; sorting keeps the rows in the same order from run to run.
    files.sort();
    // A missing or empty resource folder would otherwise leave no rows, and nothing would be
    // checked.
    QVERIFY2(files.size() >= 2, "the view module holds no QML files");
    for (const QString& file : files) {
        // Persian is written right to left and English left to right, so the pair covers both
        // directions.
        for (const char *lang : {"fa", "en"}) {
            // The first 10 characters are ":/Korvalt/", so ":/Korvalt/Kit/Ui.qml" gives the row
            // name "Kit/Ui.qml fa". The url column gets "qrc" in front, which makes
            // "qrc:/Korvalt/Kit/Ui.qml".
            QTest::newRow(qPrintable(file.mid(10) + QLatin1Char(' ') + QLatin1String(lang)))
                << QStringLiteral("qrc") + file << QString::fromLatin1(lang);
        }
    }
}

void TestQmlSmoke::everyViewBuildsCleanly() {
    QFETCH(QString, url);
    QFETCH(QString, language);
    // Set before the component is loaded, so the view is built in this language from the start and
    // not switched to it afterwards.
    useLanguage(language);
    WarningCollector warnings;

    // The last part of the path, for example "Ui.qml", is also the key for requiredProperties.
    const QString file = url.section(QLatin1Char('/'), -1);
    // QFile knows resources as ":/..." and not as "qrc:/...", so the three letters added by the
    // data method come off again.
    QFile source(url.mid(3));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const bool singleton = source.read(512).contains("pragma Singleton");

    QQmlComponent component(&m_engine);
    if (singleton) {
        // A singleton cannot be built directly: reading it through the module builds it.
        const QString type = file.chopped(4);
        // The module is the file's folder: qrc:/Korvalt/Kit/Ui.qml is Korvalt.Kit's.
        const QString module =
            url.mid(5).section(QLatin1Char('/'), 0, -2).replace(QLatin1Char('/'), QLatin1Char('.'));
        // For qrc:/Korvalt/Kit/Ui.qml this imports Korvalt.Kit and binds probe to Ui; evaluating
        // that binding makes the engine create the singleton. No file exists at the given URL; it
        // names the source in messages.
        component.setData(
            QStringLiteral("import QtQuick\nimport %2\nQtObject { property var probe: %1 }")
                .arg(type, module)
                .toUtf8(),
            QUrl(QStringLiteral("qrc:/smoke/%1Probe.qml").arg(type)));
    } else {
        component.loadUrl(QUrl(url));
    }
    // Resources load synchronously by default, so the component is ready by now or has failed, and
    // a syntax error or unknown type is reported with its text.
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Creation is split in two so that the object has its values and its parent before its
    // completion handlers run.
    QObject *object = component.beginCreate(m_engine.rootContext());
    QVERIFY2(object, qPrintable(component.errorString()));
    component.setInitialProperties(object, requiredProperties(file));
    // An item goes straight into the window. Another object with a parent property, as a Popup
    // has, gets the content item through that property. A window stays on its own, and a plain
    // QtObject such as the singleton probe has no parent property and is left as it is.
    if (auto *item = qobject_cast<QQuickItem *>(object))
        item->setParentItem(m_window.contentItem());
    else if (object->property("parent").isValid() && !qobject_cast<QWindow *>(object))
        object->setProperty("parent", QVariant::fromValue(m_window.contentItem()));
    component.completeCreate();
    QVERIFY2(!component.isError(), qPrintable(component.errorString()));
    // Lets work that was queued during creation run, so that its warnings count too.
    QCoreApplication::processEvents();
    // Taken before the object is deleted, so messages printed during destruction are not held
    // against the view.
    const QStringList printed = warnings.takeAll();
    // Deleted ahead of the last check, because a failing QVERIFY2 returns at once and would leave
    // the view in the shared window for the following rows.
    delete object;
    QVERIFY2(printed.isEmpty(), qPrintable(printed.join(QLatin1Char('\n'))));
}

KORVALT_TEST_MAIN(TestQmlSmoke)

}  // namespace tst_qml_smoke
#include "tst_qml_smoke.moc"
