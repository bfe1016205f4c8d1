import QtQuick
import Korvalt.Core
import Korvalt.Kit

// A field's validation message, just under it; empty shows nothing.
Text {
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.family: AppTheme.fontFamily
    font.pixelSize: 12 * AppTheme.textScale
    color: AppTheme.error
    horizontalAlignment: Text.AlignLeft
    leftPadding: 4
    rightPadding: 4
}
