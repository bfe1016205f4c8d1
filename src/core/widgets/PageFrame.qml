import QtQuick
import Korvalt.Core

// A page body centred in the space it is given, at most 1150 wide.
Item {
    id: root

    default property alias content: frame.data

    Item {
        id: frame
        objectName: "pageFrameBody"
        x: PageFrameMetrics.frameInset(root.width)
        width: PageFrameMetrics.frameWidth(root.width)
        height: root.height
    }
}
