import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A tap area that copies copyText(); its content reads `copied` to show the tick.
Item {
    id: root

    property var copyText: function () { return "" }
    property real borderRadius: 12
    property bool copied: false
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        anchors.fill: parent
        radius: root.borderRadius
        color: tap.pressed ? AppTheme.alpha(AppTheme.onSurface, 10)
                           : hover.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapArea {
        id: tap
        onTapped: if (CopyAction.copyOf(root, root.copyText)) root.markCopied()
    }
    Timer {
        id: resetTimer
        interval: 1400
        onTriggered: root.copied = false
    }
    function markCopied() {
        copied = true
        resetTimer.restart()
    }
}
