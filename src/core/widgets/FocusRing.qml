import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The keyboard focus indicator: a primary-coloured ring just outside the
// item it fills. Shown only for focus that came from the keyboard.
Rectangle {
    property bool shown: false

    anchors.fill: parent
    anchors.margins: -3
    radius: 4
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: AppTheme.primary
}
