/*
 * Scans the app's sources for the QML modules they import and the routes they open, then checks in
 * a real QML engine that these exist. Each module name found becomes a test row that loads a tiny
 * document importing it. Route names are compared with the C++ list, and that list with the routes
 * installed in the engine. A further test reads record enumerations by name from QML and compares
 * them with their C++ values. The engine is shared by the tests and needs its import path set
 * before the first document is loaded.
 */
#include "core/models/models.h"
#include "core/widgets/route_names.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "test_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace tst_qml_imports {

namespace {

// Module names after "import" in every QML file under dir (and, with
// inStrings, in QML text built in C++). Relative imports are left out.
void collectImports(const QString& dir, const QStringList& patterns, QSet<QString> *modules) {
    // An import counts at the start of the text, after a line break or right after a quote, which
    // is how QML inside a C++ string begins. The name must start with a letter, so a quoted path
    // is skipped. The capture stops at the first space: "import QtQuick.Controls as C" gives
    // "QtQuick.Controls".
    static const QRegularExpression line(
        QStringLiteral("(?:^|\\n|\")\\s*import\\s+([A-Za-z][\\w.]*)"));
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = line.globalMatch(text); match.hasNext();)
            modules->insert(match.next().captured(1));
    }
}

// The names given as text to Routes.open in every file under dir.
QStringList openedRouteNames(const QString& dir) {
    // Matches only a name written as a literal first argument, with spaces or a line break allowed
    // before it. A name passed in a variable is not seen.
    static const QRegularExpression opened(QStringLiteral("Routes\\.open\\(\\s*\"([^\"]*)\""));
    QStringList names;
    QDirIterator it(dir, {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& match : opened.globalMatch(text)) names.append(match.captured(1));
    }
    names.removeDuplicates();
    return names;
}

}  // namespace

// Every QML module the app loads must be installed: a missing one fails at
// run time only.
class TestQmlImports : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyImportLoads_data();
    void everyImportLoads();
    void recordEnumsReadByName_data();
    void recordEnumsReadByName();
    void everyRouteIsInstalledAndEveryOpenedOneKnown();

  private:
    // One engine serves all the tests, so the import path set at the start and the modules already
    // loaded stay in force from one row to the next.
    QQmlEngine m_engine;
};

void TestQmlImports::initTestCase() {
    prepareViews(false);
    // Lets the engine find the modules that are built into the program's resources.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

// The rows come from the sources, so a newly imported module is tested without a change here. The
// check for a known module fails the test if the scan has found nothing, for example because of a
// wrong source folder.
void TestQmlImports::everyImportLoads_data() {
    QTest::addColumn<QString>("module");
    QSet<QString> modules;
    collectImports(QStringLiteral(KORVALT_APP_SOURCE_DIR), {QStringLiteral("*.qml")}, &modules);
    collectImports(QStringLiteral(KORVALT_APP_SOURCE_DIR), {QStringLiteral("*.cpp")}, &modules);
    // The file panel lists folders with Qt's labs model, a package of its own.
    QVERIFY(modules.contains(QStringLiteral("Qt.labs.folderlistmodel")));
    // The order of a hash set can differ between runs. Sorting keeps the rows in a steady order.
    QStringList sorted(modules.cbegin(), modules.cend());
    sorted.sort();
    for (const QString& module : sorted) QTest::newRow(qPrintable(module)) << module;
}

void TestQmlImports::everyImportLoads() {
    QFETCH(QString, module);
    QQmlComponent component(&m_engine);
    // QtObject comes from QtQml, so the document is valid whatever the tested module offers, and
    // an error points to that module. The URL names no real file and only gives the document a
    // base and a name for messages.
    component.setData(QStringLiteral("import %1\nimport QtQml\nQtObject {}\n").arg(module).toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst_qml_imports/probe.qml")));
    // A module with plugins or many types may finish loading later.
    QTRY_VERIFY(component.status() != QQmlComponent::Loading);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // create() hands the object over to the caller, so the pointer must own it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
}

// The expected numbers are taken from the C++ enumerations themselves, so reordering one of them
// needs no change here.
void TestQmlImports::recordEnumsReadByName_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("value");
    QTest::newRow("first") << "Domain.TaskStatus.todo" << int(TaskStatus::todo);
    QTest::newRow("last") << "Domain.TaskStatus.done" << int(TaskStatus::done);
    // done and other stand in several enumerations, each with its own index.
    QTest::newRow("done of projects") << "Domain.ProjectStatus.done" << int(ProjectStatus::done);
    QTest::newRow("other of expenses")
        << "Domain.ExpenseCategory.other" << int(ExpenseCategory::other);
    QTest::newRow("other of payments") << "Domain.PayMethod.other" << int(PayMethod::other);
    QTest::newRow("camel case") << "Domain.MilestoneStatus.inProgress"
                                << int(MilestoneStatus::inProgress);
    QTest::newRow("ledger") << "Domain.LedgerCategory.salary" << int(LedgerCategory::salary);
    QTest::newRow("repeat") << "Domain.TaskRepeat.monthly" << int(TaskRepeat::monthly);
    // Scoped only: an unscoped done would be ambiguous.
    QTest::newRow("no unscoped names") << "Domain.done === undefined ? -1 : 0" << -1;
}

void TestQmlImports::recordEnumsReadByName() {
    QFETCH(QString, expression);
    QFETCH(int, value);
    QQmlComponent component(&m_engine);
    // The expression becomes the binding of an int property. A misspelt enumeration name therefore
    // shows up as a wrong value in the comparison at the end, not as a failure to load.
    component.setData(QStringLiteral("import QtQml\nimport Korvalt.Core\n"
                                     "QtObject { property int value: %1 }\n")
                          .arg(expression)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst_qml_imports/enums.qml")));
    QTRY_VERIFY(component.status() != QQmlComponent::Loading);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
    QCOMPARE(object->property("value").toInt(), value);
}

// A misspelt route name opens nothing and writes only a debug line.
void TestQmlImports::everyRouteIsInstalledAndEveryOpenedOneKnown() {
    // The check has two halves: each name the sources open must be in the C++ list, and each name
    // in that list must be installed in the engine. Either alone would miss a route that is listed
    // but never installed, or opened but never listed.
    QStringList known;
    for (const char *name : RouteNames::all) known.append(QString::fromLatin1(name));
    const QStringList opened = openedRouteNames(QStringLiteral(KORVALT_APP_SOURCE_DIR));
    // The scan found the views' calls.
    QVERIFY(opened.contains(QString::fromLatin1(RouteNames::taskForm)));
    for (const QString& name : opened)
        QVERIFY2(known.contains(name), qPrintable(name + QStringLiteral(" is no route")));

    // The routes must be installed before the probe asks for them, and in the same engine, because
    // the probe looks them up from there.
    installAppRoutes(&m_engine);
    QQmlComponent component(&m_engine);
    // The function returns the names that have no route, joined by commas. An empty string means
    // that none is missing, and otherwise the failed comparison prints the missing ones.
    component.setData(
        "import QtQml\nimport Korvalt.Core\nimport Korvalt.Kit\n"
        "QtObject { function missing(names) {"
        " return names.filter(n => !Routes.has(n)).join(', ') } }\n",
        QUrl(QStringLiteral("qrc:/tst_qml_imports/routes.qml")));
    QTRY_VERIFY(component.status() != QQmlComponent::Loading);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
    QVariant missing;
    // A function written in QML without types takes and returns QVariant when called from C++, so
    // the list is wrapped in one.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "missing", Q_RETURN_ARG(QVariant, missing),
                                      Q_ARG(QVariant, QVariant(known))));
    QCOMPARE(missing.toString(), QString());
}

KORVALT_TEST_MAIN(TestQmlImports)

}  // namespace tst_qml_imports
#include "tst_qml_imports.moc"
