import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The copy icon, cross-fading to a check mark while copied.
Item {
    id: root

    property bool copied: false
    property real size: 20
    property color color: "transparent"
    property color idleColor: AppTheme.onSurfaceVariant
    property string icon: "content_copy"

    implicitWidth: size
    implicitHeight: size

    AppIcon {
        anchors.centerIn: parent
        name: root.icon
        size: root.size
        color: root.color.a > 0 ? root.color : root.idleColor
        opacity: root.copied ? 0 : 1
        scale: root.copied ? 0.75 : 1
        Behavior on opacity { NumberAnimation { duration: 180 } }
        Behavior on scale { NumberAnimation { duration: 180 } }
    }
    AppIcon {
        objectName: "copiedTick"
        anchors.centerIn: parent
        name: "check"
        size: root.size
        color: root.color.a > 0 ? root.color : AppTheme.copied
        opacity: root.copied ? 1 : 0
        scale: root.copied ? 1 : 0.75
        Behavior on opacity { NumberAnimation { duration: 180 } }
        Behavior on scale { NumberAnimation { duration: 180 } }
    }
}
