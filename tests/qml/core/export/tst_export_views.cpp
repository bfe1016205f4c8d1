/*
 * Opens the export format sheet in a small QML window, taps in it as a user would, and checks the
 * answer the caller gets; the PDF button is pressed in the same window. pick() calls the window's
 * own function, which hands the sheet a callback, and the tests read the results back from the
 * window's properties. The window is made anew for each test while the engine is shared. A tap
 * must wait until the sheet has finished sliding in.
 */
#include "core/export/export_format.h"
#include "core/l10n/localization.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_export_views {

namespace {

// The callback receives undefined when the sheet is dismissed, and record() turns that into
// "dismissed" so it differs from the "none" of no answer yet. The answers counter shows a callback
// that runs twice.
const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

ApplicationWindow {
    width: 800
    height: 600
    visible: true
    property var answer: "none"
    property int answers: 0
    property int presses: 0

    Item { id: page; objectName: "page"; anchors.fill: parent }
    ExportChoice { id: exportChoice }
    PdfExportButton { objectName: "pdfButton"; y: 20; onPressed: presses++ }
    PdfExportButton { objectName: "idleButton"; y: 80; enabled: false; onPressed: presses++ }

    function record(value) { answer = value === undefined ? "dismissed" : value; answers++ }
    function pick(hint) { exportChoice.pickExportFormat(page, hint, record) }
}
)";

}  // namespace

class TestExportViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    void init() {
        useLanguage(QStringLiteral("en"));
        QString error;
        m_window.reset(showQmlWindow(&m_engine, kWindowQml,
                                     QUrl(QStringLiteral("qrc:/tst_export_views/Window.qml")),
                                     &error));
        QVERIFY2(m_window, qPrintable(error));
    }

    void cleanup() {
        // Popups are closed while their window still exists, and the short wait lets the closing
        // run before the window is destroyed.
        popupRegistryProvider().closeAll();
        QTest::qWait(50);
        m_window.reset();
    }

    void choosingAFormatClosesTheSheetWithIt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("format");
        QTest::newRow("pdf") << "exportPdf" << int(ExportFormat::Pdf);
        QTest::newRow("csv") << "exportCsv" << int(ExportFormat::Csv);
    }

    void choosingAFormatClosesTheSheetWithIt() {
        QFETCH(QString, button);
        QFETCH(int, format);
        pick(QString());
        QQuickItem *hint = nullptr;
        QTRY_VERIFY((hint = findVisible(overlay(), "exportHint")));
        QCOMPARE(hint->property("text").toString(),
                 localizationProvider().t("reports.export_format_hint"));
        QQuickItem *target = nullptr;
        // The button can be found before it is laid out, so its height is awaited too; a tap needs
        // a real area to land on.
        QTRY_VERIFY((target = findVisible(overlay(), button)) && target->height() > 0);
        QTRY_VERIFY(popupRegistryProvider().openCount() == 1);
        QTest::qWait(400);  // the sheet's opening slide
        tap(target);
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        // The answer is the format's enum value, not its name.
        QCOMPARE(m_window->property("answer").toInt(), format);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    }

    void dismissedSheetAnswersNothing() {
        pick(QStringLiteral("Tasks of this week"));
        QQuickItem *hint = nullptr;
        QTRY_VERIFY((hint = findVisible(overlay(), "exportHint")));
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Tasks of this week"));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QTest::qWait(400);  // the sheet's opening slide
        // A tap above the sheet dismisses it.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(400, 10));
        // Dismissing must still call back once, so a caller waiting for the sheet is not left
        // without an answer.
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QCOMPARE(m_window->property("answer").toString(), QStringLiteral("dismissed"));
    }

    void pdfButtonPressesOnlyWhenEnabled() {
        QQuickItem *active = findVisible(m_window->contentItem(), "pdfButton");
        QQuickItem *idle = findVisible(m_window->contentItem(), "idleButton");
        QVERIFY(active && idle);
        QVERIFY(active->width() > 40);
        tap(active);
        QTRY_COMPARE(m_window->property("presses").toInt(), 1);
        tap(idle);
        // A press that must not come cannot be waited for, so the events get 100 ms to arrive
        // before the count is checked to be still 1.
        QTest::qWait(100);
        QCOMPARE(m_window->property("presses").toInt(), 1);
    }

  private:
    QQuickItem *overlay() const { return m_window->contentItem(); }
    void pick(const QString& hint) {
        // Untyped parameters of a QML function are QVariant to the meta-object system, so the hint
        // is passed as one; as a QString the call would not match.
        QMetaObject::invokeMethod(m_window.get(), "pick", Q_ARG(QVariant, hint));
    }
    void tap(QQuickItem *item) { clickItem(m_window.get(), item); }

    // Declared before the window, so it is destroyed after it: the QML objects never outlive their
    // engine.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

KORVALT_TEST_MAIN(TestExportViews)

}  // namespace tst_export_views
#include "tst_export_views.moc"
