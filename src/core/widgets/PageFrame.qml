import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A page body centred in the space it is given, at most 1150 wide.
Item {
    id: root

    default property alias content: frame.data
    // The centred body, for what is placed into it from outside.
    readonly property alias body: frame

    Item {
        id: frame
        objectName: "pageFrameBody"
        x: PageFrameMetrics.frameInset(root.width)
        width: PageFrameMetrics.frameWidth(root.width)
        height: root.height
    }
}
