import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core

// The body of every account screen: a centred, scrollable column at most
// 420 wide whose children stretch to its width.
Flickable {
    id: flick
    default property alias content: column.data

    clip: true
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 64)
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: Math.min(flick.width - 48, 420)
        x: (flick.width - width) / 2
        y: Math.max(32, (flick.height - implicitHeight) / 2)
        spacing: 8
    }
}
