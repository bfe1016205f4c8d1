import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A screen's floating add button, at the bottom end corner of its parent (the
// layout mirrors it under right to left). On a page whose body is centred on
// wide windows, besideBody holds it at the body's end, not the window's.
ExtendedFab {
    property bool besideBody: false
    property real margin: 16

    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: margin
    anchors.rightMargin: margin + (besideBody ? PageFrameMetrics.frameInset(parent.width) : 0)
}
