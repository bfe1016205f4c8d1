import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// One line of text that shrinks its font to fit its width instead of
// wrapping, not below minFontSize; an ellipsis when it still does not fit.
Text {
    id: root

    property real baseSize: 13 * AppTheme.textScale
    property real minFontSize: 10.5 * AppTheme.textScale
    font.family: AppTheme.fontFamily
    // Whole pixels, rounded down: the next larger size would not fit.
    font.pixelSize: Math.max(Math.floor(FitText.fitSize(text, fontProbe.font, width, minFontSize)),
                             Math.ceil(minFontSize))
    color: AppTheme.onSurface
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    horizontalAlignment: Text.AlignLeft

    Text {
        id: fontProbe
        visible: false
        font.family: root.font.family
        font.weight: root.font.weight
        font.pixelSize: Math.round(root.baseSize)
    }
}
