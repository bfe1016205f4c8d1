/*
 * Renders a small window of kit controls in light and dark, in English and Persian, grabs it as an
 * image and compares its pixels with the theme's colours. The data function supplies the four
 * pairs of mode and language; the test applies a pair before it loads the QML scene, then finds
 * controls by object name and turns their geometry into image pixels. near() decides whether two
 * colours match and inkSpan() finds where a label is drawn. The order of icon and label is read
 * from item positions instead of pixels.
 */
#include "core/l10n/localization.h"
#include "core/theme/app_theme.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_theme_render {

namespace {

// The test looks the controls up by these object names. Colour and mirroring are bound to the
// theme and the language, so one scene serves the four rows. Mirroring turns rows and anchors
// around but leaves an explicit x alone: the controls keep x 20 in both directions.
const char *kSceneQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Korvalt.Core
import Korvalt.Kit

ApplicationWindow {
    width: 600
    height: 300
    visible: true
    color: AppTheme.surface
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true

    OutlinedButton {
        objectName: "outlined"
        x: 20; y: 20
        width: 360
        text: "Sign up"
    }
    OutlinedButton {
        objectName: "outlinedIcon"
        x: 20; y: 90
        width: 360
        iconName: "lock"
        text: "Change password"
    }
    ExtendedFab {
        objectName: "fab"
        x: 20; y: 170
        text: "New task"
    }
}
)";

// Compares red, green and blue separately and ignores alpha. With tolerance 3 a channel of 100
// matches 103 but not 104; callers widen it where smoothed text mixes label and background.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The horizontal span of pixels inside rect that differ from its background.
std::pair<int, int> inkSpan(const QImage& image, const QRect& rect, const QColor& background) {
    // Starts inside out, so a rect without ink returns left greater than right and the caller's
    // left < right check fails: an empty rect over x 36 to 363 gives {363, 36}.
    int left = rect.right(), right = rect.left();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!near(image.pixelColor(x, y), background, 40)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

}  // namespace

// Pixels of the kit's themed controls against the theme's colours.
class TestThemeRender : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews();
        // The scene imports Korvalt modules; this lets the engine look for them in the resources.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    void controlsDrawInTheThemesColours_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("language");
        for (const char *mode : {"light", "dark"})
            for (const char *language : {"en", "fa"})
                QTest::addRow("%s %s", mode, language) << mode << language;
    }

    void controlsDrawInTheThemesColours() {
        QFETCH(QString, mode);
        QFETCH(QString, language);
        // Language and mode are set before the scene loads, so its first frame already has the
        // row's direction and colours.
        useLanguage(language);
        appThemeProvider().setMode(mode);
        QString error;
        std::unique_ptr<QQuickWindow> window(showQmlWindow(
            &m_engine, kSceneQml, QUrl(QStringLiteral("qrc:/tst_theme_render/Scene.qml")), &error));
        QVERIFY2(window, qPrintable(error));
        QTest::qWait(200);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const qreal dpr = image.devicePixelRatio();
        // Items are measured in logical units, the grabbed image in device pixels. At a ratio of
        // 2, an item at x 20 and 360 wide becomes left 40, width 720.
        auto rectOf = [&](const char *name) {
            QQuickItem *item = findAny(window->contentItem(), QString::fromLatin1(name));
            const QRectF r = item->mapRectToScene(item->boundingRect());
            return QRect(int(r.x() * dpr), int(r.y() * dpr), int(r.width() * dpr),
                         int(r.height() * dpr));
        };
        const AppTheme *theme = &appThemeProvider();

        // The floating button: primary behind a white label.
        const QRect fab = rectOf("fab");
        QVERIFY(fab.width() > 40);
        // Sampled close to the left edge at half height, to hit the fill and not the label or a
        // rounded corner.
        QVERIFY2(near(image.pixelColor(fab.left() + 6, fab.center().y()), theme->primary()),
                 qPrintable(image.pixelColor(fab.left() + 6, fab.center().y()).name()));
        bool white = false;
        // One nearly white pixel is enough, and the scan stops there.
        for (int x = fab.left() + 10; x < fab.right() - 10 && !white; ++x)
            for (int y = fab.top() + 10; y < fab.bottom() - 10 && !white; ++y)
                white = near(image.pixelColor(x, y), QColor(Qt::white), 30);
        QVERIFY2(white, "the floating button's label is not white");

        // Outlined buttons: the label (with its icon) is centred.
        for (const char *name : {"outlined", "outlinedIcon"}) {
            // Clear of the rounded border.
            const QRect button = rectOf(name).adjusted(16, 14, -16, -14);
            const auto [left, right] = inkSpan(image, button, theme->surface());
            QVERIFY2(left < right, "the outlined button shows no label");
            const int middle = (left + right) / 2;
            // The icon counts as ink too. At a ratio of 1 the inner rect runs from x 36 to 363
            // with its centre at 199; ink from 150 to 250 has its middle at 200, one pixel off and
            // within the three allowed.
            QVERIFY2(std::abs(middle - button.center().x()) <= 3 * dpr,
                     qPrintable(QStringLiteral("%1: label centre %2, button centre %3")
                                    .arg(QString::fromLatin1(name))
                                    .arg(middle)
                                    .arg(button.center().x())));
            // The label in primary, the side in the hairline colour.
            bool primaryInk = false;
            for (int x = left; x <= right && !primaryInk; ++x)
                for (int y = button.top(); y <= button.bottom() && !primaryInk; ++y)
                    primaryInk = near(image.pixelColor(x, y), theme->primary(), 12);
            QVERIFY2(primaryInk, "the outlined button's label is not in primary");
            const QRect whole = rectOf(name);
            // The leftmost column at half height is the straight part of the border.
            const QColor side = image.pixelColor(whole.left(), whole.center().y());
            QVERIFY2(near(side, theme->hairline(), 12),
                     qPrintable(side.name() + " != " + theme->hairline().name()));
        }

        // The icon leads the label: on its right under right to left.
        const bool rtl = language == QLatin1String("fa");
        for (const char *name : {"outlinedIcon", "fab"}) {
            QQuickItem *button = findAny(window->contentItem(), QString::fromLatin1(name));
            auto *content = button->property("contentItem").value<QQuickItem *>();
            // The row is either the control's content itself or the first child of a wrapper
            // around it.
            QQuickItem *row =
                content->inherits("QQuickRow") ? content : content->childItems().at(0);
            QVERIFY(row->inherits("QQuickRow"));
            const QList<QQuickItem *> parts = row->childItems();
            QCOMPARE(parts.size(), 2);
            // Children keep their declared order when a row is mirrored; only their positions
            // change, so parts[0] is the icon in both directions.
            const qreal icon = parts[0]->mapToScene(QPointF(0, 0)).x();
            const qreal label = parts[1]->mapToScene(QPointF(0, 0)).x();
            QVERIFY2(rtl ? icon > label : icon < label,
                     qPrintable(QStringLiteral("%1: icon at %2, label at %3")
                                    .arg(QString::fromLatin1(name))
                                    .arg(icon)
                                    .arg(label)));
        }
    }

  private:
    // Shared by the rows. Each row's window is freed when its row ends, so the engine outlives it.
    QQmlEngine m_engine;
};

KORVALT_TEST_MAIN(TestThemeRender)

}  // namespace tst_theme_render
#include "tst_theme_render.moc"
