import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// Wraps the home shell's bottom chrome so that toasts shown from the shell's
// own page float above it. Reports its height; 0 once it leaves the window.
Item {
    id: anchor

    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    onHeightChanged: SnackHost.reportChromeHeight(visible ? height : 0)
    onVisibleChanged: SnackHost.reportChromeHeight(visible ? height : 0)
    Component.onCompleted: SnackHost.reportChromeHeight(visible ? height : 0)
    Component.onDestruction: SnackHost.reportChromeHeight(0)

    Item {
        id: holder
        anchors.fill: parent
    }
}
