import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The caption just above a form field.
Text {
    font.family: AppTheme.fontFamily
    font.pixelSize: Math.round(13 * AppTheme.textScale)
    font.weight: Font.DemiBold
    color: AppTheme.alpha(AppTheme.onSurface, 75)
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft
    bottomPadding: 2
}
