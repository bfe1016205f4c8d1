#include "core/platform/file_dialog.h"
#include "support/qml_test_env.h"
#include "support/qml_ui.h"
#include "support/wait_for.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCoroTimer>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Korvalt_CorePlugin)
Q_IMPORT_QML_PLUGIN(KorvaltPlugin)

namespace {

// Module names after "import" in every QML file under dir (and, with
// inStrings, in QML text built in C++). Relative imports are left out.
void collectImports(const QString& dir, const QStringList& patterns, QSet<QString> *modules) {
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

}  // namespace

// Every QML module the app loads, and those Qt's own file dialog is built
// from, must be installed: a missing one fails at run time only.
class TestQmlImports : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyImportLoads_data();
    void everyImportLoads();
    void theFallbackFileDialogOpensAndCancels();

  private:
    QQmlEngine m_engine;
};

void TestQmlImports::initTestCase() {
    prepareQmlTestEnvironment();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TestQmlImports::everyImportLoads_data() {
    QTest::addColumn<QString>("module");
    QSet<QString> modules;
    collectImports(QStringLiteral(KORVALT_APP_SOURCE_DIR), {QStringLiteral("*.qml")}, &modules);
    collectImports(QStringLiteral(KORVALT_APP_SOURCE_DIR), {QStringLiteral("*.cpp")}, &modules);
    const QString dialogs = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) +
                            QStringLiteral("/QtQuick/Dialogs/quickimpl/qml");
    QSet<QString> dialogModules;
    collectImports(dialogs, {QStringLiteral("*.qml")}, &dialogModules);
    QVERIFY2(dialogModules.contains(QStringLiteral("QtQuick.Dialogs.quickimpl")),
             "Qt's file dialog implementation is not installed");
    modules.unite(dialogModules);
    QVERIFY(modules.contains(QStringLiteral("QtQuick.Dialogs")));
    QStringList sorted(modules.cbegin(), modules.cend());
    sorted.sort();
    for (const QString& module : sorted) QTest::newRow(qPrintable(module)) << module;
}

void TestQmlImports::everyImportLoads() {
    QFETCH(QString, module);
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import %1\nimport QtQml\nQtObject {}\n").arg(module).toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst_qml_imports/probe.qml")));
    // A module with plugins or many types may finish loading later.
    QTRY_VERIFY(component.status() != QQmlComponent::Loading);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
}

void TestQmlImports::theFallbackFileDialogOpensAndCancels() {
    QString error;
    std::unique_ptr<QQuickWindow> window(showQmlWindow(
        &m_engine, "import QtQuick\nWindow { width: 900; height: 700; visible: true }\n",
        QUrl(QStringLiteral("qrc:/tst_qml_imports/window.qml")), &error));
    QVERIFY2(window, qPrintable(error));
    QQuickWindow *shown = window.get();
    bool listShown = false;
    QSizeF dialogSize;
    // Cancels the dialog as a user would, once it shows its file list.
    auto cancel = [](QQuickWindow *w, bool *seen, QSizeF *size) -> QCoro::Task<void> {
        for (int i = 0; i < 200; ++i) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            if (QQuickItem *list =
                    findVisible(w->contentItem(), QStringLiteral("fileDialogListView"))) {
                *seen = true;
                // The dialog's own item: the one the window's overlay holds.
                QQuickItem *item = list;
                while (item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
                    item = item->parentItem();
                *size = item->size();
                break;
            }
        }
        QTest::keyClick(w, Qt::Key_Escape);
    };
    QCoro::Task<void> canceller = cancel(shown, &listShown, &dialogSize);
    const std::optional<QString> path = waitForTask(runFileDialog(FileDialogMode::Open, {}));
    QVERIFY2(listShown, "the dialog never showed its files");
    QVERIFY(!path);
    // Most of the window, not a small box over whatever sheet asked for it.
    QCOMPARE(dialogSize, QSizeF(852, 652));
    waitForTask(std::move(canceller));
}

QTEST_MAIN(TestQmlImports)
#include "tst_qml_imports.moc"
