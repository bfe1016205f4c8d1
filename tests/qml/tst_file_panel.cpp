#include "core/attachments/attachment_picker.h"
#include "core/l10n/localization.h"
#include "core/platform/file_dialog.h"
#include "core/platform/save_panel.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace tst_file_panel {

namespace {

const QByteArray kWindowQml = QByteArrayLiteral(
    "import QtQuick\nimport QtQuick.Controls\n"
    "import Korvalt.Kit\n"
    "ApplicationWindow { width: 900; height: 700; visible: true; SnackLayer {} }\n");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves no panel waiting when a test stops early: the panel is closed and
// the caller's task runs to its end before it goes.
template <class T>
class Settled {
  public:
    explicit Settled(QCoro::Task<T>& task) : m_task(task) {}
    ~Settled() {
        if (m_task.isReady()) return;
        popupRegistryProvider().closeAll();
        (void)QTest::qWaitFor([this] { return m_task.isReady(); }, 5000);
    }

  private:
    QCoro::Task<T>& m_task;
};

}  // namespace

// The app's own open and save panel, used as a person would where no desktop
// portal runs, reaching the caller as the portal's answer does.
class TestFilePanel : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savesATypedNameInAnotherFolder_data();
    void savesATypedNameInAnotherFolder();
    void keepsTheTypedNameAfterABreadcrumb_data();
    void keepsTheTypedNameAfterABreadcrumb();
    void asksBeforeSavingOverAFile_data();
    void asksBeforeSavingOverAFile();
    void opensAFileByKeyboardAlone_data();
    void opensAFileByKeyboardAlone();
    void aFolderThatCannotBeWrittenIsTheCallersError_data();
    void aFolderThatCannotBeWrittenIsTheCallersError();
    void cancels_data();
    void cancels();
    void aToastShownBeforeLeavesTheButtonsFree_data();
    void theKeyboardGoesBackToTheSheetThatAsked_data();
    void theKeyboardGoesBackToTheSheetThatAsked();
    void aToastShownBeforeLeavesTheButtonsFree();

  private:
    void languages();
    [[nodiscard]] QQuickItem *root() const { return m_window->contentItem(); }
    // The panel once it lists documents' rows.
    [[nodiscard]] bool panelShows(const QString& name) const;
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Each character as text, so that Persian arrives as typed.
    void type(const QString& text);
    // The name field emptied and refilled.
    void retype(const QString& text);
    // Moves the list's keyboard row to the row named name.
    void moveTo(const QString& name);
    [[nodiscard]] QString documents() const {
        return m_home->filePath(QStringLiteral("Documents"));
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome, m_oldConfig;
};

void TestFilePanel::initTestCase() {
    // No session bus: the app's own panel answers, as on a bare X session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvalt-test-bus");
    prepareViews();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
}

void TestFilePanel::init() {
    // The panels open in the documents folder of a home of the test's own.
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral(".config")).toUtf8());
    QDir home(m_home->path());
    QVERIFY(home.mkpath(QStringLiteral("Documents/Archive")));
    QVERIFY(home.mkpath(QStringLiteral("Documents/Photos")));
    QVERIFY(writeFile(home.filePath(QStringLiteral("Documents/report.pdf")), "old"));
    QVERIFY(writeFile(home.filePath(QStringLiteral("Documents/notes.txt")), "notes"));
    QVERIFY(writeFile(home.filePath(QStringLiteral("Documents/Photos/cat.png")), "png"));
    QVERIFY(writeFile(home.filePath(QStringLiteral("Documents/Photos/dog.png")), "png"));
    QString error;
    m_window.reset(showQmlWindow(&m_engine, kWindowQml,
                                 QUrl(QStringLiteral("qrc:/tst_file_panel/Window.qml")), &error));
    QVERIFY2(m_window, qPrintable(error));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFilePanel::cleanup() {
    popupRegistryProvider().closeAll();
    QTest::qWait(50);
    m_window.reset();
    setFolderWritableCheck({});
    m_home.reset();
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

void TestFilePanel::languages() {
    languageRows();
}

bool TestFilePanel::panelShows(const QString& name) const {
    QQuickItem *list = findVisible(root(), QStringLiteral("filePanelList"));
    return list && showsText(list, name) && popupRegistryProvider().openCount() == 1;
}

void TestFilePanel::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window.get(), key, modifiers);
}

void TestFilePanel::type(const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

void TestFilePanel::retype(const QString& text) {
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    type(text);
}

void TestFilePanel::moveTo(const QString& name) {
    QQuickItem *list = findVisible(root(), QStringLiteral("filePanelList"));
    QVERIFY(list && list->hasActiveFocus());
    // The folder is read after the panel shows: wait for its rows.
    QTRY_VERIFY(showsText(list, name));
    for (int i = 0; i < 20; ++i) {
        auto *current = list->property("currentItem").value<QQuickItem *>();
        if (current && showsText(current, name)) return;
        press(Qt::Key_Down);
    }
    QFAIL(qPrintable(QStringLiteral("no row %1").arg(name)));
}

void TestFilePanel::savesATypedNameInAnotherFolder_data() {
    languages();
}

// Into a folder by the mouse, under a name of the user's own, without its ending.
void TestFilePanel::savesATypedNameInAnotherFolder() {
    QFETCH(QString, language);
    useLanguage(language);
    const QString typed =
        language == QLatin1String("fa") ? QStringLiteral("گزارش آذر") : QStringLiteral("December");
    QCoro::Task<bool> saving =
        SavePanel::save("%PDF", QStringLiteral("tasks.pdf"), QStringLiteral("application/pdf"));
    const Settled settled(saving);
    QTRY_VERIFY(panelShows(QStringLiteral("Archive")));
    QQuickItem *panel = findVisible(root(), QStringLiteral("filePanelList"));
    while (panel->parentItem() && !panel->inherits("QQuickPopupItem")) panel = panel->parentItem();
    // Most of the window, not a small box.
    QCOMPARE(panel->size(), QSizeF(852, 652));
    // Folders first; only the caller's kind of file; sizes and dates in the language.
    QVERIFY(showsText(root(), QStringLiteral("report.pdf")));
    QVERIFY(!showsText(root(), QStringLiteral("notes.txt")));
    QVERIFY(showsText(root(), Formats::date(QDateTime::currentDateTime())));
    QVERIFY(showsText(root(), Formats::faDigitsIfFa(QStringLiteral("3 B"))));
    QVERIFY(showsText(root(), Localization::text("common.save")));
    QVERIFY(showsText(root(), Localization::text("file_panel.save_title")));
    // Right to left under fa: Save stands at the start side of Cancel.
    const qreal accept = findVisible(root(), QStringLiteral("filePanelAccept"))->mapToScene({}).x();
    const qreal cancel = findVisible(root(), QStringLiteral("filePanelCancel"))->mapToScene({}).x();
    QCOMPARE(accept < cancel, language == QLatin1String("fa"));

    QQuickItem *archive = itemShowing(findVisible(root(), QStringLiteral("filePanelList")),
                                      QStringLiteral("Archive"));
    QVERIFY(archive);
    const QPoint at = archive->mapToScene({archive->width() / 2, archive->height() / 2}).toPoint();
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelEmpty")));
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("filePanelName")));
    retype(typed);
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("filePanelAccept")));
    QVERIFY(waitForTask(std::move(saving)));
    const QString written =
        documents() + QStringLiteral("/Archive/") + typed + QStringLiteral(".pdf");
    QCOMPARE(readFile(written), QByteArray("%PDF"));
    QVERIFY(!QFile::exists(documents() + QStringLiteral("/tasks.pdf")));
}

void TestFilePanel::keepsTheTypedNameAfterABreadcrumb_data() {
    languages();
}

void TestFilePanel::keepsTheTypedNameAfterABreadcrumb() {
    QFETCH(QString, language);
    useLanguage(language);
    QCoro::Task<bool> saving =
        SavePanel::save("csv", QStringLiteral("tasks.csv"), QStringLiteral("text/csv"));
    const Settled settled(saving);
    QTRY_VERIFY(panelShows(QStringLiteral("Photos")));
    // The name is typed first, then the path above takes the user home.
    retype(QStringLiteral("hours"));
    const QList<QQuickItem *> crumbs = [&] {
        QList<QQuickItem *> found;
        for (int i = 0;
             QQuickItem *crumb = findVisible(root(), QStringLiteral("filePanelCrumb%1").arg(i));
             ++i)
            found << crumb;
        return found;
    }();
    QVERIFY(crumbs.size() >= 2);
    // Each crumb is as wide as its name: no gap after the short "/".
    QQuickItem *top = crumbs.first();
    QCOMPARE(top->width(), top->property("implicitContentWidth").toReal() +
                               top->property("leftPadding").toReal() +
                               top->property("rightPadding").toReal());
    clickItem(m_window.get(), crumbs.at(crumbs.size() - 2));
    QTRY_VERIFY(panelShows(QStringLiteral("Documents")));
    QCOMPARE(findVisible(root(), QStringLiteral("filePanelName"))->property("text").toString(),
             QStringLiteral("hours"));
    QVERIFY(findVisible(root(), QStringLiteral("filePanelAccept"))->isEnabled());
    // Enter in the name field saves.
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("filePanelName")));
    press(Qt::Key_Return);
    QVERIFY(waitForTask(std::move(saving)));
    QCOMPARE(readFile(m_home->filePath(QStringLiteral("hours.csv"))), QByteArray("csv"));
}

void TestFilePanel::asksBeforeSavingOverAFile_data() {
    languages();
}

void TestFilePanel::asksBeforeSavingOverAFile() {
    QFETCH(QString, language);
    useLanguage(language);
    QCoro::Task<bool> saving =
        SavePanel::save("new", QStringLiteral("report"), QStringLiteral("application/pdf"));
    const Settled settled(saving);
    QTRY_VERIFY(panelShows(QStringLiteral("report.pdf")));
    press(Qt::Key_Return);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmAccept")));
    QVERIFY(showsText(root(), Localization::text("file_panel.replace_question",
                                                 {{"name", QStringLiteral("report.pdf")}})));
    // Not replaced: the panel stays, the old file too.
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmCancel")));
    QTRY_VERIFY(!findVisible(root(), QStringLiteral("confirmAccept")));
    QVERIFY(!saving.isReady());
    QCOMPARE(readFile(documents() + QStringLiteral("/report.pdf")), QByteArray("old"));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelName"))->hasActiveFocus());
    press(Qt::Key_Return);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmAccept")));
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmAccept")));
    QVERIFY(waitForTask(std::move(saving)));
    QCOMPARE(readFile(documents() + QStringLiteral("/report.pdf")), QByteArray("new"));
}

void TestFilePanel::opensAFileByKeyboardAlone_data() {
    languages();
}

void TestFilePanel::opensAFileByKeyboardAlone() {
    QFETCH(QString, language);
    useLanguage(language);
    // The support ticket's picture picker: pictures first, other files a choice away.
    QCoro::Task<std::optional<QString>> opening = openPanelProvider().chooseFile(imageFileKinds());
    const Settled settled(opening);
    QTRY_VERIFY(panelShows(QStringLiteral("Photos")));
    QVERIFY(!showsText(root(), QStringLiteral("notes.txt")));
    QVERIFY(findVisible(root(), QStringLiteral("filePanelKinds")));
    QVERIFY(showsText(root(), Localization::text("common.open")));
    // Into a folder, back up with Backspace, in again; Enter on a file chooses it.
    moveTo(QStringLiteral("Photos"));
    press(Qt::Key_Return);
    QTRY_VERIFY(panelShows(QStringLiteral("cat.png")));
    press(Qt::Key_Backspace);
    QTRY_VERIFY(panelShows(QStringLiteral("Photos")));
    moveTo(QStringLiteral("Photos"));
    press(Qt::Key_Return);
    QTRY_VERIFY(panelShows(QStringLiteral("dog.png")));
    moveTo(QStringLiteral("dog.png"));
    press(Qt::Key_Return);
    const std::optional<QString> path = waitForTask(std::move(opening));
    QVERIFY(path);
    QCOMPARE(*path, documents() + QStringLiteral("/Photos/dog.png"));
}

void TestFilePanel::aFolderThatCannotBeWrittenIsTheCallersError_data() {
    languages();
}

void TestFilePanel::aFolderThatCannotBeWrittenIsTheCallersError() {
    QFETCH(QString, language);
    useLanguage(language);
    const QString locked = documents() + QStringLiteral("/Archive");
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Root writes anywhere: judge by the folder's mode bits, as for anyone else.
    if (::geteuid() == 0)
        setFolderWritableCheck([](const QString& folder) {
            return bool(QFile::permissions(folder) & QFile::WriteOwner);
        });
    QCoro::Task<bool> saving =
        SavePanel::save("%PDF", QStringLiteral("tasks.pdf"), QStringLiteral("application/pdf"));
    const Settled settled(saving);
    QTRY_VERIFY(panelShows(QStringLiteral("Archive")));
    press(Qt::Key_Backtab, Qt::ShiftModifier);  // from the name field back to the list
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelList"))->hasActiveFocus());
    moveTo(QStringLiteral("Archive"));
    press(Qt::Key_Return);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelEmpty")));
    // An empty folder still shows where the keyboard is.
    QVERIFY(findVisible(root(), QStringLiteral("filePanelListFocus")));
    press(Qt::Key_Tab);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelName"))->hasActiveFocus());
    press(Qt::Key_Return);
    QVERIFY_THROWS_EXCEPTION(SavePanelError, (void)waitForTask(std::move(saving)));
    QVERIFY(!QFile::exists(locked + QStringLiteral("/tasks.pdf")));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestFilePanel::cancels_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("save, Escape, fa") << "fa" << true << true;
    QTest::newRow("save, Cancel, en") << "en" << true << false;
    QTest::newRow("open, Escape, en") << "en" << false << true;
    QTest::newRow("open, Cancel, fa") << "fa" << false << false;
}

void TestFilePanel::cancels() {
    QFETCH(QString, language);
    QFETCH(bool, saving);
    QFETCH(bool, byEscape);
    useLanguage(language);
    const auto userCancels = [&] {
        QTRY_VERIFY(panelShows(QStringLiteral("Photos")));
        if (byEscape)
            press(Qt::Key_Escape);
        else
            clickItem(m_window.get(), findVisible(root(), QStringLiteral("filePanelCancel")));
    };
    if (saving) {
        QCoro::Task<bool> task =
            SavePanel::save("x", QStringLiteral("tasks.pdf"), QStringLiteral("application/pdf"));
        const Settled settled(task);
        userCancels();
        QVERIFY(!waitForTask(std::move(task)));
        QVERIFY(!QFile::exists(documents() + QStringLiteral("/tasks.pdf")));
    } else {
        QCoro::Task<std::optional<QString>> task = openPanelProvider().chooseFile({});
        const Settled settled(task);
        userCancels();
        QVERIFY(!waitForTask(std::move(task)));
    }
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
}

void TestFilePanel::aToastShownBeforeLeavesTheButtonsFree_data() {
    languages();
}

// A PDF export says "making the PDF" and then asks where to save it: the
// toast at the bottom of the window must not hide the panel's buttons.
void TestFilePanel::aToastShownBeforeLeavesTheButtonsFree() {
    QFETCH(QString, language);
    localizationProvider().setLanguage(language);
    snackHostProvider().showSnack(Localization::text("reports.pdf_building"));
    QQuickItem *toast = nullptr;
    QTRY_VERIFY((toast = findVisible(root(), QStringLiteral("snackMessage"))));
    while (toast->parentItem() && toast->objectName() != QLatin1String("snackToast"))
        toast = toast->parentItem();
    QCoro::Task<bool> saving =
        SavePanel::save("%PDF", QStringLiteral("dossier.pdf"), QStringLiteral("application/pdf"));
    const Settled settled(saving);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelList")));
    QQuickItem *accept = findVisible(root(), QStringLiteral("filePanelAccept"));
    QVERIFY(accept);
    // Once both have come to rest, the toast lies across the Save button.
    QTest::qWait(600);
    const QRectF button = accept->mapRectToScene(accept->boundingRect());
    // Over the panel the toast is drawn by its popup: the face shown now.
    QVERIFY((toast = findVisible(root(), QStringLiteral("snackToast"))));
    const QRectF shade = toast->mapRectToScene(toast->boundingRect());
    const QRectF both = shade.intersected(button);
    QVERIFY(!both.isEmpty());
    // What shows there is the button, not the toast.
    const QImage shown = m_window->grabWindow();
    const int y = qRound(both.center().y());
    QVERIFY(shown.pixelColor(qRound(button.left()) + 6, y) !=
            shown.pixelColor(qRound(shade.left()) + 3, y));

    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, button.center().toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(saving.isReady(), 3000);
    QVERIFY(waitForTask(std::move(saving)));
    QCOMPARE(readFile(documents() + QStringLiteral("/dossier.pdf")), QByteArray("%PDF"));
}

void TestFilePanel::theKeyboardGoesBackToTheSheetThatAsked_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("chooses");
    QTest::newRow("chosen, fa") << "fa" << true;
    QTest::newRow("cancelled, en") << "en" << false;
}

// The support sheet's picture button opens the panel over the sheet; once the
// panel has gone, the keyboard is in the sheet again (Tab, Escape), not on
// the page under it.
void TestFilePanel::theKeyboardGoesBackToTheSheetThatAsked() {
    QFETCH(QString, language);
    QFETCH(bool, chooses);
    localizationProvider().setLanguage(language);
    QQmlComponent component(&m_engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\n"
        "Popup { modal: true; focus: true;"
        " width: 300; height: 200; closePolicy: Popup.CloseOnEscape;"
        " Button { objectName: \"attach\"; text: \"Attach\" } }",
        QUrl(QStringLiteral("qrc:/tst_file_panel/Sheet.qml")));
    std::unique_ptr<QObject> sheet(component.create());
    QVERIFY2(sheet, qPrintable(component.errorString()));
    sheet->setProperty("parent", QVariant::fromValue(root()));
    QMetaObject::invokeMethod(sheet.get(), "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem *attach = findVisible(root(), QStringLiteral("attach"));
    QVERIFY(attach);
    attach->forceActiveFocus();
    QVERIFY(attach->hasActiveFocus());

    QCoro::Task<std::optional<QString>> task = openPanelProvider().chooseFile({});
    const Settled settled(task);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filePanelList")));
    if (chooses) {
        moveTo(QStringLiteral("report.pdf"));
        press(Qt::Key_Return);
    } else {
        press(Qt::Key_Escape);
    }
    QCOMPARE(waitForTask(std::move(task)).has_value(), chooses);
    QTRY_VERIFY(!findVisible(root(), QStringLiteral("filePanelList")));
    QTRY_VERIFY(attach->hasActiveFocus());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
}

KORVALT_TEST_MAIN(TestFilePanel)

}  // namespace tst_file_panel
#include "tst_file_panel.moc"
