import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// The button row at the bottom of a dialog, aligned to the end; stacked one
// above the other, still at the end, when a row of them would run past the
// dialog (long French labels in a narrow window).
Item {
    id: root

    default property alias buttons: row.data

    implicitWidth: row.rowWidth + 32
    implicitHeight: row.implicitHeight + 24
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true

    GridLayout {
        id: row
        readonly property real rowWidth: {
            let sum = 0
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible) sum += children[i].implicitWidth + columnSpacing
            return Math.max(0, sum - columnSpacing)
        }
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: parent.top
        anchors.topMargin: 4
        columns: root.width <= 0 || rowWidth <= root.width - 32 ? Math.max(1, children.length) : 1
        columnSpacing: 8
        rowSpacing: 4
    }
}
