import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// The button row at the bottom of a dialog, aligned to the end.
Item {
    id: root

    default property alias buttons: row.data

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 24
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true

    RowLayout {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: parent.top
        anchors.topMargin: 4
        spacing: 8
    }
}
