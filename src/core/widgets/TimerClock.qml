// The digit cells are this clock's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A clock in equal-width cells, so its digits do not shift as they change.
// Always left to right, whatever the interface direction.
Row {
    id: clock

    property string text
    property real pixelSize: 16
    property color color: AppTheme.onSurface
    property bool bold: true

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    TextMetrics {
        id: cell
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(clock.pixelSize * AppTheme.textScale)
        font.bold: clock.bold
        text: "0"
    }
    Repeater {
        model: clock.text.length
        Text {
            required property int index
            readonly property string ch: clock.text.charAt(index)
            width: /[0-9\u06F0-\u06F9]/.test(ch) ? cell.advanceWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: ch
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(clock.pixelSize * AppTheme.textScale)
            font.bold: clock.bold
            color: clock.color
        }
    }
}
