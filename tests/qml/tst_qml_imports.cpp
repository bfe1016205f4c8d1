#include "core/l10n/localization.h"
#include "core/platform/file_dialog.h"
#include "core/theme/app_theme.h"
#include "support/qml_test_env.h"
#include "support/qml_ui.h"
#include "support/wait_for.h"
#include "test_paths.h"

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
#include <QTemporaryDir>
#include <QTest>

#include <functional>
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
    void theFallbackFileDialogOpensAndCancels_data();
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

void TestQmlImports::theFallbackFileDialogOpensAndCancels_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("saving");
    QTest::newRow("light en") << "light"
                              << "en" << false;
    QTest::newRow("dark fa") << "dark"
                             << "fa" << false;
    QTest::newRow("saving in fa") << "light"
                                  << "fa" << true;
}

// What the dialog shows once it lists its files.
struct DialogSeen {
    bool listShown = false;
    QSizeF size;
    QColor selectedName, selectedBackground;
    QStringList labels;
    QStringList buttons;
};

void TestQmlImports::theFallbackFileDialogOpensAndCancels() {
    QFETCH(QString, mode);
    QFETCH(QString, language);
    QFETCH(bool, saving);
    localizationProvider().init();
    localizationProvider().setLanguage(language);
    appThemeProvider().setMode(mode);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char *name : {"a.png", "b.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QString error;
    std::unique_ptr<QQuickWindow> window(showQmlWindow(
        &m_engine, "import QtQuick\nWindow { width: 900; height: 700; visible: true }\n",
        QUrl(QStringLiteral("qrc:/tst_qml_imports/window.qml")), &error));
    QVERIFY2(window, qPrintable(error));
    QQuickWindow *shown = window.get();
    DialogSeen seen;
    // Cancels the dialog as a user would, once it shows its file list.
    auto cancel = [](QQuickWindow *w, DialogSeen *seen) -> QCoro::Task<void> {
        for (int i = 0; i < 200; ++i) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            QQuickItem *list = findVisible(w->contentItem(), QStringLiteral("fileDialogListView"));
            if (!list || !findVisible(list, QStringLiteral("fileDialogDelegate0"))) continue;
            seen->listShown = true;
            // The dialog's own item: the one the window's overlay holds.
            QQuickItem *item = list;
            while (item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
                item = item->parentItem();
            seen->size = item->size();
            if (!findVisible(list, QStringLiteral("fileDialogDelegate0"))
                     ->property("highlighted")
                     .toBool())
                list->setProperty("currentIndex", 0);
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            QQuickItem *row = findVisible(list, QStringLiteral("fileDialogDelegate0"));
            if (QQuickItem *name = findVisible(row, QStringLiteral("fileDialogRowName")))
                seen->selectedName = name->property("color").value<QColor>();
            if (QQuickItem *back = findAny(row, QStringLiteral("fileDialogRowBackground")))
                seen->selectedBackground = back->property("color").value<QColor>();
            const std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
                if (at->inherits("QQuickLabel") && at->isVisible())
                    seen->labels << at->property("text").toString();
                if (at->inherits("QQuickAbstractButton") && at->isVisible())
                    seen->buttons << at->property("text").toString();
                for (QQuickItem *child : at->childItems()) collect(child);
            };
            collect(item);
            break;
        }
        QTest::keyClick(w, Qt::Key_Escape);
    };
    QCoro::Task<void> canceller = cancel(shown, &seen);
    const QVariantMap where{{QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder.path())}};
    const std::optional<QString> path =
        waitForTask(runFileDialog(saving ? FileDialogMode::Save : FileDialogMode::Open, where));
    waitForTask(std::move(canceller));
    QVERIFY2(seen.listShown, "the dialog never showed its files");
    QVERIFY(!path);
    // Most of the window, not a small box over whatever sheet asked for it.
    QCOMPARE(seen.size, QSizeF(852, 652));
    // The selected row reads in the theme's colours, light or dark.
    const AppTheme *theme = &appThemeProvider();
    QCOMPARE(seen.selectedName, theme->onSurface());
    QCOMPARE(seen.selectedBackground, AppTheme::alpha(theme->primary(), 16));
    // Its labels in the interface language.
    QVERIFY2(seen.labels.contains(Localization::text("common.file_type")),
             qPrintable(seen.labels.join(u',')));
    QVERIFY(!seen.labels.contains(QStringLiteral("Filter")));
    // A save is accepted with "Save", not with "Open".
    if (saving)
        QVERIFY2(seen.buttons.contains(Localization::text("common.save")),
                 qPrintable(seen.buttons.join(u',')));
}

QTEST_MAIN(TestQmlImports)
#include "tst_qml_imports.moc"
