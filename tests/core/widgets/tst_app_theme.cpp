/*
 * Checks the application's theme and the desktop settings that steer it. Colours and line heights
 * are read from theme data built directly for light or dark. Mode and text scale are tested on the
 * shared theme object, where a change of the system scheme or scale must reach its getters and
 * raise one signal. Other tests feed raw desktop portal values and fonts to the functions that
 * turn them into a dark flag or a scale. As the shared theme outlives a test, each test on it has
 * to set the state it relies on.
 */
#include "core/theme/app_theme.h"
#include "core/theme/desktop_text_scale.h"
#include "core/theme/portal_color_scheme.h"
#include "core/theme/system_color_scheme.h"
#include "support/test_main.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace tst_app_theme {

namespace {

// Stands in for the desktop's preference so a test can flip it. It emits changed() even when the
// value stays the same, which lets a test check that the theme filters out such repeats.
class FakeScheme : public SystemColorScheme {
  public:
    [[nodiscard]] bool prefersDark() const override { return dark; }
    void set(bool d) {
        // Set before the signal, because a directly connected slot runs inside emit and would
        // otherwise still read the old preference.
        dark = d;
        emit changed();
    }
    bool dark = false;
};

}  // namespace

class TestAppTheme : public QObject {
    Q_OBJECT

  private slots:
    void roles_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("hex");
        // Each entry holds a role, its light colour and its dark colour, and yields two rows. The
        // hex digits are in lower case because QColor::name() returns them so and the comparison
        // is by text.
        const QList<std::tuple<const char *, const char *, const char *>> table{
            {"primary", "#d90429", "#ee4560"},
            {"secondary", "#2b2d42", "#8d99ae"},
            {"surface", "#f7f8fb", "#16171f"},
            {"onSurface", "#2b2d42", "#edf2f4"},
            {"surfaceContainer", "#edf0f5", "#1f2130"},
            {"outlineVariant", "#e5e9f0", "#32354a"},
            {"error", "#c2410c", "#ff8a65"},
            {"onError", "#ffffff", "#3a1200"},
            {"card", "#ffffff", "#1f2130"},
            {"hairline", "#e5e9f0", "#32354a"},
            {"snackBackground", "#2b2d42", "#32354a"},
            {"copied", "#15803d", "#1db954"}};
        for (const auto& [role, light, dark] : table) {
            QTest::addRow("light %s", role) << false << role << light;
            QTest::addRow("dark %s", role) << true << role << dark;
        }
    }

    void roles() {
        QFETCH(bool, dark);
        QFETCH(QString, role);
        QFETCH(QString, hex);
        const ThemeData t = dark ? AppTheme::dark(QStringLiteral("Poppins"))
                                 : AppTheme::light(QStringLiteral("Poppins"));
        const QMap<QString, QColor> roles{{"primary", t.primary},
                                          {"secondary", t.secondary},
                                          {"surface", t.surface},
                                          {"onSurface", t.onSurface},
                                          {"surfaceContainer", t.surfaceContainer},
                                          {"outlineVariant", t.outlineVariant},
                                          {"error", t.error},
                                          {"onError", t.onError},
                                          {"card", t.card},
                                          {"hairline", t.hairline},
                                          {"snackBackground", t.snackBackground},
                                          {"copied", t.copied}};
        // A role absent from the map would give an invalid colour, whose name is #000000; no row
        // expects that, so a misspelt role fails.
        QCOMPARE(roles.value(role).name(), hex);
    }

    void bodyLineHeightOnlyForVazirmatn_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("body");
        QTest::newRow("Vazirmatn") << "Vazirmatn" << 1.75;
        QTest::newRow("Poppins") << "Poppins" << 1.45;
        // The family name is matched with its case, so this spelling gets the ordinary height.
        QTest::newRow("other") << "vazirmatn" << 1.45;
    }

    // Only the body styles react to the family; the title and display heights must be the same in
    // every row.
    void bodyLineHeightOnlyForVazirmatn() {
        QFETCH(QString, family);
        QFETCH(qreal, body);
        const ThemeData t = AppTheme::light(family);
        QCOMPARE(t.bodyMedium.lineHeight, body);
        QCOMPARE(t.bodySmall.lineHeight, body);
        QCOMPARE(t.titleMedium.lineHeight, 1.45);
        QCOMPARE(t.displaySmall.lineHeight, 1.3);
        QCOMPARE(t.fontFamily, family);
    }

    void modeChoosesTheVariant() {
        AppTheme *theme = &appThemeProvider();
        auto fake = std::make_unique<FakeScheme>();
        // The theme takes ownership in the next line, so this plain pointer is the only way left
        // to drive the fake. It is valid only while the theme keeps that scheme.
        FakeScheme *scheme = fake.get();
        theme->setSystemScheme(std::move(fake));
        theme->setMode(QStringLiteral("system"));
        QVERIFY(!theme->isDark());

        // The spy starts after the setup, so signals from choosing the scheme and the mode are not
        // counted.
        QSignalSpy spy(theme, &AppTheme::themeChanged);
        scheme->set(true);
        QVERIFY(theme->isDark());
        QCOMPARE(theme->surface().name(), QStringLiteral("#16171f"));
        QCOMPARE(spy.count(), 1);

        theme->setMode(QStringLiteral("light"));
        QVERIFY(!theme->isDark());
        theme->setMode(QStringLiteral("dark"));
        // The desktop turns light while the mode is fixed to dark, so the theme must stay dark. It
        // also prepares the next step: once the unknown mode falls back to system, the theme has
        // to turn light.
        scheme->set(false);
        QVERIFY(theme->isDark());
        theme->setMode(QStringLiteral("bogus"));
        QCOMPARE(theme->mode(), QStringLiteral("system"));
        QVERIFY(!theme->isDark());
        // Same state again notifies nobody.
        spy.clear();
        scheme->set(false);
        QCOMPARE(spy.count(), 0);
    }

    // Only the number 1 means dark, bare or inside a D-Bus variant. Everything else, a missing
    // value or the text "dark" included, counts as not dark.
    void portalValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefers dark") << QVariant(1u) << true;
        QTest::newRow("no preference") << QVariant(0u) << false;
        QTest::newRow("prefers light") << QVariant(2u) << false;
        QTest::newRow("wrapped in a variant")
            << QVariant::fromValue(QDBusVariant(QVariant(1u))) << true;
        QTest::newRow("garbage") << QVariant(QStringLiteral("dark")) << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void portalValues() {
        QFETCH(QVariant, value);
        QFETCH(bool, dark);
        QCOMPARE(PortalColorScheme::isDarkValue(value), dark);
    }

    // GNOME's text-scaling-factor as the portal hands it over.
    void portalTextScales_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("large text") << QVariant(1.25) << 1.25;
        QTest::newRow("normal") << QVariant(1.0) << 1.0;
        // Both layers of QDBusVariant have to be taken off before the number can be read.
        QTest::newRow("wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1.5)))) << 1.5;
        // Text is refused even though it could be parsed as 1.5; the factor must arrive as a
        // number.
        QTest::newRow("not a factor") << QVariant(QStringLiteral("1.5")) << 0.0;
        QTest::newRow("beyond reason") << QVariant(40.0) << 0.0;
        QTest::newRow("zero") << QVariant(0.0) << 0.0;
        QTest::newRow("missing") << QVariant() << 0.0;
    }
    void portalTextScales() {
        QFETCH(QVariant, value);
        QFETCH(qreal, scale);
        // 0.0 stands for "no scale" in the rows. It cannot be mistaken for a real result, since a
        // factor of zero is itself refused.
        QCOMPARE(DesktopTextScale::ofPortalValue(value).value_or(0.0), scale);
    }

    // A platform font against the desktop's usual 10 pt.
    void fontTextScales_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("10 pt") << 10.0 << 1.0;
        QTest::newRow("12 pt") << 12.0 << 1.2;
        QTest::newRow("15 pt") << 15.0 << 1.5;
        QTest::newRow("8 pt") << 8.0 << 0.8;
    }
    // The scale is the point size divided by 10, so 12 pt gives 1.2. A font sized in pixels
    // reports a point size of -1, from which no ratio can be formed, so it has to count as 1.0.
    void fontTextScales() {
        QFETCH(qreal, points);
        QFETCH(qreal, scale);
        QFont font(QStringLiteral("Noto Sans"));
        font.setPointSizeF(points);
        QCOMPARE(DesktopTextScale::ofFont(font), scale);
        QFont pixels;
        pixels.setPixelSize(14);
        QCOMPARE(DesktopTextScale::ofFont(pixels), 1.0);
    }

    // The styles carry the clamped scale; the roles' sizes stay.
    void textStylesFollowTheScale() {
        const QFont body = AppTheme::fontOf(AppTheme::light(QStringLiteral("Poppins")).bodyMedium,
                                            QStringLiteral("Poppins"), 1.2);
        QCOMPARE(body.pixelSize(), 17);
        AppTheme& theme = appThemeProvider();
        QSignalSpy spy(&theme, &AppTheme::themeChanged);
        // 1.5 is cut to 1.2, so bodyMedium comes out at the same 17 pixels as the font made
        // directly with 1.2 above. Further down, 0.5 is raised to 0.9.
        theme.setSystemTextScale(1.5);
        QCOMPARE(theme.textScale(), 1.2);
        QCOMPARE(theme.bodyMedium().pixelSize(), 17);
        QCOMPARE(theme.titleLarge().pixelSize(), 22);
        theme.setSystemTextScale(0.5);
        QCOMPARE(theme.textScale(), 0.9);
        QCOMPARE(theme.bodySmall().pixelSize(), 11);
        // One signal for each of the two changes of scale.
        QCOMPARE(spy.count(), 2);
        // Puts the shared theme back to normal size, after the count so that its signal does not
        // disturb it.
        theme.setSystemTextScale(1.0);
    }

    // The second argument is a percentage: 12 gives an alpha of 0.12. The mask compares only red,
    // green and blue, and the rounding absorbs the small error of storing alpha in integer steps.
    void alphaKeepsChannels() {
        const QColor c = AppTheme::alpha(QColor(QStringLiteral("#D90429")), 12);
        QCOMPARE(c.rgb() & 0xFFFFFF, QColor(QStringLiteral("#D90429")).rgb() & 0xFFFFFF);
        QCOMPARE(qRound(c.alphaF() * 100), 12);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestAppTheme)

}  // namespace tst_app_theme
#include "tst_app_theme.moc"
