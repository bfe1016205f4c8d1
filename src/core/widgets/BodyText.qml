import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A text in one of the theme's body styles (bodyMedium unless its font is set
// to bodyLarge or bodySmall): each line is the body line height times the
// size, 1.75 under Vazirmatn and 1.45 otherwise, as the styles define it.
Text {
    font: AppTheme.bodyMedium
    color: AppTheme.onSurface
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(font.pixelSize * AppTheme.bodyLineHeight)
}
