/*
 * Holds the one live theme and recomputes it when the mode, the desktop's colour preference or the
 * language changes. These triggers lead to refresh(), which settles on dark or light and a font
 * family, rebuilds the whole ThemeData through build() and emits themeChanged only if either
 * differs. Text scale takes a separate path: it is stored beside the data and applied when a font
 * is read. The mode stays "system" until setMode() runs, directly or through follow().
 */
#include "core/theme/app_theme.h"

#include "core/l10n/localization.h"
#include "core/providers/theme_mode_controller.h"
#include "core/theme/desktop_text_scale.h"
#include "core/theme/portal_color_scheme.h"

#include <QQmlEngine>

#include <algorithm>

AppTheme::AppTheme(QObject *parent)
    : QObject(parent)
    , m_system(std::make_unique<PortalColorScheme>())
    , m_desktopText(std::make_unique<DesktopTextScale>()) {
    connect(m_system.get(), &SystemColorScheme::changed, this, &AppTheme::refresh);
    connect(m_desktopText.get(), &DesktopTextScale::changed, this,
            [this] { setSystemTextScale(m_desktopText->scale()); });
    // Set directly, without a signal; a desktop scale of 1.5 is stored as 1.2.
    m_textScale = std::clamp(m_desktopText->scale(), kMinTextScale, kMaxTextScale);
    connect(&localizationProvider(), &Localization::languageChanged, this, &AppTheme::refresh);
    // refresh() returns early when variant and family already match, so m_data must hold a
    // complete light theme first; with a light preference this build is the one kept.
    m_data = build(false, localizationProvider().fontFamily());
    refresh();
}

AppTheme::~AppTheme() = default;

AppTheme& appThemeProvider() {
    // Made on the first call and never deleted, so references to it stay valid until the process
    // ends.
    static auto *theme = new AppTheme;
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *) {
    AppTheme *theme = &appThemeProvider();
    // C++ code shares this object, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    theme->follow(themeModeProvider());
    return theme;
}

ThemeData AppTheme::light(const QString& fontFamily) {
    return build(false, fontFamily);
}

ThemeData AppTheme::dark(const QString& fontFamily) {
    return build(true, fontFamily);
}

ThemeData AppTheme::build(bool dark, const QString& fontFamily) {
    ThemeData t;
    t.dark = dark;
    t.fontFamily = fontFamily;
    const auto pick = [dark](const char *light, const char *darkColor) {
        return QColor(QLatin1String(dark ? darkColor : light));
    };

    t.primary = pick("#D90429", "#EE4560");
    t.onPrimary = pick("#FFFFFF", "#FFFFFF");
    t.secondary = pick("#2B2D42", "#8D99AE");
    t.secondaryContainer = pick("#E3E8F0", "#32354A");
    t.onSecondaryContainer = pick("#2B2D42", "#EDF2F4");
    t.surface = pick("#F7F8FB", "#16171F");
    t.onSurface = pick("#2B2D42", "#EDF2F4");
    t.onSurfaceVariant = pick("#5B6577", "#A8B0C0");
    t.surfaceContainerLowest = pick("#FFFFFF", "#101117");
    t.surfaceContainerLow = pick("#F1F3F7", "#1B1C25");
    t.surfaceContainer = pick("#EDF0F5", "#1F2130");
    t.surfaceContainerHigh = pick("#E6EAF0", "#262838");
    t.surfaceContainerHighest = pick("#E0E4EB", "#2D3040");
    t.outline = pick("#C5CCD8", "#4A4E63");
    t.outlineVariant = pick("#E5E9F0", "#32354A");
    t.error = pick("#C2410C", "#FF8A65");
    t.onError = pick("#FFFFFF", "#3A1200");

    // The tonal palette of the crimson seed, for the roles kept as generated.
    t.primaryContainer = pick("#FFDAD8", "#8C1D2B");
    t.onPrimaryContainer = pick("#410006", "#FFDAD8");
    t.inversePrimary = pick("#FFB3B0", "#A83842");
    t.onSecondary = pick("#FFFFFF", "#1E2030");
    t.tertiary = pick("#755A2F", "#E5C18D");
    t.onTertiary = pick("#FFFFFF", "#422C05");
    t.errorContainer = pick("#FFDAD6", "#93000A");
    t.onErrorContainer = pick("#410002", "#FFDAD6");
    t.inverseSurface = pick("#362F2E", "#F1DEDC");
    t.onInverseSurface = pick("#FBEEEC", "#392E2D");

    t.card = pick("#FFFFFF", "#1F2130");
    t.hairline = pick("#E5E9F0", "#32354A");
    t.snackBackground = pick("#2B2D42", "#32354A");
    t.snackForeground = QColor(QStringLiteral("#FFFFFF"));
    t.copied = pick("#15803D", "#1DB954");

    // Set before the body styles below, which copy it: 1.75 for Vazirmatn, 1.45 for other
    // families.
    t.bodyLineHeight = fontFamily == QLatin1String("Vazirmatn") ? 1.75 : 1.45;
    t.displaySmall = {28, 700, 1.3};
    t.headlineSmall = {22, 700, 1.35};
    t.titleLarge = {18, 700, 1.4};
    t.titleMedium = {15.5, 700, 1.45};
    t.titleSmall = {14, 600, 1.45};
    t.bodyLarge = {15, 400, t.bodyLineHeight};
    t.bodyMedium = {14, 400, t.bodyLineHeight};
    t.bodySmall = {12.5, 400, t.bodyLineHeight};
    t.labelLarge = {14, 600, 0};
    t.labelMedium = {12.5, 600, 0};
    t.labelSmall = {11, 600, 0};
    return t;
}

QFont AppTheme::fontOf(const TextStyle& style, const QString& family, qreal scale) {
    QFont font(family);
    // Scaled first, then rounded: 15.5 at 1.2 is 18.6 and gives 19. The style's line height is not
    // carried by the font.
    font.setPixelSize(qRound(style.size * scale));
    // Text items take whole pixel sizes: 15.5 and 12.5 draw at 16 and 13.
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    return font;
}

void AppTheme::follow(ThemeModeController& controller) {
    // Drops the previous controller, so that only the latest one sets the mode; on the first call
    // there is nothing to drop.
    disconnect(m_modeConnection);
    m_modeConnection = connect(&controller, &ThemeModeController::modeChanged, this,
                               [this, &controller] { setMode(controller.modeName()); });
    // The signal reports only later changes, so the present mode is taken here.
    setMode(controller.modeName());
}

void AppTheme::setSystemScheme(std::unique_ptr<SystemColorScheme> scheme) {
    if (!scheme) return;
    // Destroying the old source also ends its connection to refresh(). A null scheme never gets
    // here and leaves the current source in place.
    m_system = std::move(scheme);
    connect(m_system.get(), &SystemColorScheme::changed, this, &AppTheme::refresh);
    refresh();
}

void AppTheme::setSystemTextScale(qreal scale) {
    const qreal clamped = std::clamp(scale, kMinTextScale, kMaxTextScale);
    // Compared after clamping: going from 1.3 to 1.5 stays at 1.2 and emits nothing.
    if (clamped == m_textScale) return;
    m_textScale = clamped;
    emit themeChanged();
}

void AppTheme::setMode(const QString& mode) {
    // The match is case-sensitive, so "Dark" becomes "system".
    const QString resolved = (mode == QLatin1String("light") || mode == QLatin1String("dark"))
                                 ? mode
                                 : QStringLiteral("system");
    if (resolved == m_mode) return;
    m_mode = resolved;
    // Emitted before refresh(), so a directly connected handler still sees the old colours;
    // themeChanged follows only if the outcome differs.
    emit modeChanged();
    refresh();
}

void AppTheme::refresh() {
    const bool dark = m_mode == QLatin1String("dark") ||
                      (m_mode == QLatin1String("system") && m_system && m_system->prefersDark());
    const QString family = localizationProvider().fontFamily();
    // Switching from "system" on a dark desktop to "dark" stops here, as the theme is the same.
    if (dark == m_data.dark && family == m_data.fontFamily) return;
    m_data = build(dark, family);
    emit themeChanged();
}

QColor AppTheme::alpha(const QColor& color, qreal percent) {
    QColor c = color;
    // Replaces the colour's own alpha rather than multiplying it: 50 gives 0.5, and 150 is capped
    // at opaque.
    c.setAlphaF(std::clamp(percent / 100.0, 0.0, 1.0));
    return c;
}

#include "moc_app_theme.cpp"
