import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A small bold label on a pill tinted with its colour; tappable when
// tappable is set.
Rectangle {
    id: root

    property string label
    property color chipColor: AppTheme.primary
    property bool tappable: false

    signal tapped

    implicitWidth: text.implicitWidth + 20
    implicitHeight: text.implicitHeight + 8
    radius: height / 2
    color: AppTheme.alpha(chipColor, tap.pressed ? 22 : 14)
    activeFocusOnTab: tappable
    // A tappable chip is heard as a button named by its label; a plain one
    // as the text it shows. Not heard while a sheet or dialog lies over it.
    Accessible.role: root.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.label
    Accessible.focusable: root.tappable
    Accessible.onPressAction: if (root.tappable) root.tapped()
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    Keys.onPressed: event => {
        if (root.tappable && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            root.tapped()
            event.accepted = true
        }
    }

    FocusRing { radius: root.radius + 3; shown: root.activeFocus }

    Text {
        id: text
        objectName: "chipLabel"
        anchors.centerIn: parent
        text: root.label
        font: AppTheme.labelMedium
        color: root.chipColor
    }
    TapArea {
        id: tap
        active: root.tappable
        onTapped: root.tapped()
    }
}
