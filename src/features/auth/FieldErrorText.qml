import QtQuick
import Korvalt.Core
import Korvalt.Kit

// A field's validation message, just under it; empty shows nothing.
AppText {
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    role: AppText.Caption
    color: AppTheme.error
    horizontalAlignment: Text.AlignLeft
    leftPadding: 4
    rightPadding: 4
}
