import QtQuick
import Korvalt.Core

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

    Text {
        id: text
        objectName: "chipLabel"
        anchors.centerIn: parent
        text: root.label
        font: AppTheme.labelMedium
        color: root.chipColor
    }
    TapHandler {
        id: tap
        enabled: root.tappable
        onTapped: root.tapped()
    }
}
