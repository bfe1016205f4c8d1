/*
 * Draws one QML page of widgets in a real window, for 32 combinations of scene, language and theme
 * mode, and checks the pixels that come out. The data function supplies the rows, and each row
 * sets the language and mode, builds a new window from the embedded QML, opens a popup or snack if
 * the scene has one, then grabs and samples the image. The QML engine, the language, the theme and
 * the popup and snack registries outlive a row, so each row sets the language and mode itself and
 * closes what it opened at its end.
 */
#include "core/l10n/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_widgets_render {

namespace {

// The kit laid out as screens use it, plus openers for its sheets and dialogs.
const char *kGalleryQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

ApplicationWindow {
    id: window
    width: 900
    height: 760
    visible: true
    color: AppTheme.surface
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true

    SnackLayer {}

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        PageFrame {
            width: parent.width
            height: column.implicitHeight + 48
            GridLayout {
                id: column
                x: 24; y: 24
                width: parent.width - 48
                columns: 2
                columnSpacing: 24
                rowSpacing: 14

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 12
                    SectionHeader { Layout.fillWidth: true; title: Localization.t("common.filters"); actionLabel: Localization.t("common.clear") }
                    RowLayout {
                        spacing: 8
                        FilledButton { text: Localization.t("common.done"); iconName: "check" }
                        OutlinedButton { text: Localization.t("common.cancel") }
                        TextButton { text: Localization.t("common.select") }
                    }
                    RowLayout {
                        spacing: 8
                        StatusChip { label: Localization.t("common.done"); chipColor: "#15803D" }
                        StatusChip { label: Localization.t("common.select"); chipColor: AppTheme.primary }
                        StatusChip { label: Formats.number(12); chipColor: "#2563EB" }
                    }
                    FieldLabel { text: Localization.t("common.search") }
                    AppTextField { Layout.fillWidth: true; placeholderText: Localization.t("common.search") }
                    CopyableFieldLabel { Layout.fillWidth: true; text: Localization.t("common.copy"); copyText: () => "IR12 3456" }
                    MoneyField { Layout.fillWidth: true; Component.onCompleted: setAmount(1250000) }
                    SearchField { Layout.fillWidth: true; value: "Ali" }
                    SheetTabs { Layout.fillWidth: true; labels: [Localization.t("common.hour"), Localization.t("common.minute"), Localization.t("common.filters")]; index: 1 }
                    SegmentedButton { Layout.fillWidth: true; labels: ["Light", "Dark", "System"]; index: 2 }
                    FigureRow {
                        Layout.fillWidth: true
                        figures: [
                            Figure { label: "Invoiced"; value: Formats.money(12500000) },
                            Figure { label: "Paid"; value: Formats.money(9800000); valueColor: "#15803D" },
                            Figure { label: "Open"; value: Formats.money(2700000); valueColor: AppTheme.primary }
                        ]
                    }
                    FitLine { Layout.fillWidth: true; text: "Receivable " + Formats.money(123456789) + " · Payable " + Formats.money(98765432) }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 12
                    FilterCard {
                        Layout.fillWidth: true
                        activeCount: 3
                        expanded: true
                        FieldLabel { text: Localization.t("common.select") }
                        OptionPicker { Layout.fillWidth: true; options: ["fa", "en", "tr", "fr"]; value: "en"; labelOf: v => v.toUpperCase() }
                        SearchablePicker {
                            Layout.fillWidth: true
                            value: "c2"
                            options: [{value: null, label: "All clients"}, {value: "c1", label: "Ali Rezaei"}, {value: "c2", label: "Sara Ahmadi", subtitle: "Studio"}]
                        }
                    }
                    FilterCard { Layout.fillWidth: true; activeCount: 0 }
                    AppCard {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 300
                        EmptyState {
                            anchors.fill: parent
                            icon: "task_alt"
                            title: Localization.t("common.search_no_match")
                            subtitle: Localization.t("common.nothing_to_copy")
                            actionLabel: Localization.t("common.select")
                        }
                    }
                    LimitedTextArea { Layout.fillWidth: true; maxLength: 200; text: "Hello" }
                }
            }
        }
    }

    Component {
        id: pickerOptions
        PickerSheet {
            title: Localization.t("common.select")
            value: "c2"
            options: [{value: null, label: "All clients"}, {value: "c1", label: "Ali Rezaei", subtitle: "Web site"},
                      {value: "c2", label: "Sara Ahmadi", subtitle: "Studio"}, {value: "c3", label: "Reza Karimi"}]
        }
    }

    function openScene(name) {
        if (name === "jalaliSheet") {
            Ui.pickDate(page, new Date(2024, 9, 8), null)
            Ui.showSnack(page, Localization.t("common.copied"), {actionLabel: Localization.t("common.cancel"), onAction: () => {}})
        } else if (name === "dateDialog") {
            Ui.pickDate(page, new Date(2024, 9, 8), null)
        } else if (name === "confirm") {
            Ui.confirmDelete(page, "", null)
        } else if (name === "yearMonth") {
            Ui.pickYearMonth(page, Localization.rtl, 7, Localization.rtl ? 1403 : 2024, null)
        } else if (name === "pickerSheet") {
            Ui.showAppSheet(page, pickerOptions, {}, null)
        } else if (name === "timePicker") {
            Ui.pickTime(page, 9, 30, null)
        } else if (name === "toast") {
            Ui.showSnack(page, Localization.t("common.nothing_to_copy"))
        }
    }
}
)";

}  // namespace

// Renders the kit in both themes and both directions. Each render must show
// the theme's surface and real content; with KORVALT_WIDGETS_RENDER_DIR set
// the images are kept there for a look.
class TestWidgetsRender : public ViewTest {
    Q_OBJECT

  private slots:
    // Runs once before the first row, so the engine has its import path by the time any window is
    // loaded.
    void initTestCase() {
        prepareViews();
        // Lets the engine look for QML modules from the root of the compiled-in resources. The
        // page imports modules such as Korvalt.Kit by name, and those names are resolved through
        // the engine's import paths.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    // Qt Test pairs this with renders() by its name plus "_data" and runs the test once for each
    // row added here. The column names and types must match the QFETCH lines there.
    void renders_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mode");
        // Apart from "gallery", these strings must match the branches of openScene in the QML,
        // where an unknown name opens nothing. "jalaliSheet" and "dateDialog" ask for the same
        // day, 8 October 2024 (JavaScript months start at 0, so 9 is October), but the first also
        // shows a snack with an action while the picker is open.
        for (const char *scene : {"gallery", "jalaliSheet", "dateDialog", "confirm", "yearMonth",
                                  "pickerSheet", "timePicker", "toast"}) {
            // 8 scenes, 2 languages and 2 modes give 32 rows, with names such as "confirm fa dark"
            // that can be used to run a single one.
            for (const char *lang : {"fa", "en"}) {
                for (const char *mode : {"light", "dark"})
                    QTest::addRow("%s %s %s", scene, lang, mode) << scene << lang << mode;
            }
        }
    }

    void renders() {
        QFETCH(QString, scene);
        QFETCH(QString, language);
        QFETCH(QString, mode);
        // Language and mode are set before the window exists, so its bindings start out with this
        // row's values instead of changing from the previous row's during the wait.
        useLanguage(language);
        appThemeProvider().setMode(mode);

        QString error;
        // The window belongs to this row and is destroyed when the function returns, while the
        // engine that made it is a member and lives on.
        std::unique_ptr<QQuickWindow> window(
            showQmlWindow(&m_engine, kGalleryQml,
                          QUrl(QStringLiteral("qrc:/tst_widgets_render/Gallery.qml")), &error));
        QVERIFY2(window, qPrintable(error));
        // The gallery is the bare page, so nothing is opened for it. The argument goes as a
        // QVariant because a QML function with an untyped parameter is exposed to C++ with that
        // type.
        if (scene != QLatin1String("gallery"))
            QMetaObject::invokeMethod(window.get(), "openScene", Q_ARG(QVariant, scene));
        // Keeps the event loop running so that the page can be laid out and popups can move
        // through their opening before the grab.
        QTest::qWait(600);

        const QImage image = window->grabWindow();
        // Must come before the pixel reads, as a failed grab gives a null image with no valid
        // coordinates.
        QVERIFY(!image.isNull());
        // The corner shows the page (or the dimmed page under a modal).
        const QColor corner = image.pixelColor(2, 2);
        // Only these two scenes are compared, since the others open a picker, sheet or dialog that
        // may dim the corner. name() gives "#rrggbb", so alpha plays no part.
        if (scene == QLatin1String("gallery") || scene == QLatin1String("toast"))
            QCOMPARE(corner.name(), appThemeProvider().surface().name());
        // Counts colour changes between neighbouring samples, not different colours: samples A, A,
        // B, A give 3. The invalid starting colour makes the first sample count, so a flat image
        // scores 1.
        int distinct = 0;
        QColor last;
        // Every seventh pixel both ways is enough and keeps the loop short: 900 by 760 pixels give
        // 129 by 109, or 14,061 samples. The last colour carries over from one line to the next.
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7) {
                const QColor c = image.pixelColor(x, y);
                if (c != last) ++distinct;
                last = c;
            }
        }
        // At that size, 200 changes are about 1.4% of the samples, far above a flat image yet low
        // enough for a page with large plain areas.
        QVERIFY2(distinct > 200, "the render is nearly blank");

        const QString dir = qEnvironmentVariable("KORVALT_WIDGETS_RENDER_DIR");
        // Unset and empty both mean no images are kept. A failed check returns earlier, so only
        // renders that passed are saved.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // Gives names such as "toast-en-dark.png", one for each row, so a later run into the
            // same folder overwrites them. The four-argument arg() fills all places in one pass,
            // so a percent sign in the folder name is left as it is.
            image.save(QStringLiteral("%1/%2-%3-%4.png").arg(dir, scene, language, mode));
        }
        // The popups and the snack are closed while their window still exists, and the short wait
        // lets the event loop handle that before the window is destroyed.
        popupRegistryProvider().closeAll();
        snackHostProvider().dismiss(snackHostProvider().toastId());
        QTest::qWait(50);
    }

  private:
    // Shared by all rows and declared as a member so that it outlives each row's window, whose QML
    // objects depend on it.
    QQmlEngine m_engine;
};

// Stands inside the namespace so that the class can be named without a prefix. The moc output is
// included after the namespace closes because it refers to the class by its qualified name, and it
// is needed here because a Q_OBJECT class is defined in this source file.
KORVALT_TEST_MAIN(TestWidgetsRender)

}  // namespace tst_widgets_render
#include "tst_widgets_render.moc"
