import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// Copies text() to the clipboard and shows a tick for 1.4 s; blank text
// shows the nothing-to-copy toast instead.
ToolButton {
    id: root

    property var copyText: function () { return "" }
    property string tooltip: Localization.t("common.copy")
    property real size: 20
    property bool copied: false

    // 38 × 38 at size 17, 44 × 44 at size 22.
    implicitWidth: 38 + (size - 17) * 1.2
    implicitHeight: implicitWidth
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Heard by its tooltip: the icon alone says nothing.
    Accessible.name: root.tooltip
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    ToolTip.visible: hovered
    ToolTip.text: tooltip
    ToolTip.delay: 600

    onClicked: if (CopyAction.copyOf(root, root.copyText)) markCopied()
    // Return and Enter copy as Space and a tap do.
    KeyActivation {}

    Timer {
        id: resetTimer
        interval: 1400
        onTriggered: root.copied = false
    }
    function markCopied() {
        copied = true
        resetTimer.restart()
    }

    contentItem: CopyTickIcon {
        copied: root.copied
        size: root.size
        idleColor: AppTheme.alpha(AppTheme.onSurface, 55)
    }
    background: Rectangle {
        radius: width / 2
        color: root.down ? AppTheme.alpha(AppTheme.onSurface, 12)
                         : root.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
        FocusRing { radius: width / 2 + 3; shown: root.visualFocus }
    }
}
