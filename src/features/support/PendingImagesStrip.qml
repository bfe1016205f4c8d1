pragma ComponentBehavior: Bound

import QtQuick
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support.Types

// The images waiting to be sent: a scrolling row of thumbnails, each with a
// small remove button over its top end corner. Takes no space when empty.
ListView {
    id: strip
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0

    property PendingImageList images

    objectName: "pendingImagesStrip"
    visible: count > 0
    implicitHeight: count > 0 ? 64 : 0
    implicitWidth: 200
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: images

    delegate: Item {
        id: thumb
        required property int index
        required property var bytes

        objectName: "pendingImage" + index
        width: 58 + 6
        height: 64

        Rectangle {
            id: frame
            x: 0
            y: 6
            width: 58
            height: 58
            radius: 10
            color: AppTheme.alpha(AppTheme.onSurface, 6)
            AppIcon {
                anchors.centerIn: parent
                visible: !picture.decoded
                name: "image"
                size: 24
                color: AppTheme.alpha(AppTheme.onSurface, 40)
            }
            BytesImage {
                id: picture
                anchors.fill: parent
                bytes: thumb.bytes
                radius: 10
                crop: true
            }
        }
        // Over the top corner on the end side.
        Rectangle {
            objectName: "removeImage" + thumb.index
            id: removeButton
            x: Localization.rtl ? frame.x - 6 : frame.x + frame.width - width + 6
            y: 0
            width: 20
            height: 20
            radius: 10
            color: AppTheme.alpha(AppTheme.inverseSurface, 85)
            AppIcon {
                anchors.centerIn: parent
                name: "close"
                size: 14
                color: AppTheme.onInverseSurface
            }
            activeFocusOnTab: true
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    strip.images.remove(thumb.index)
                    event.accepted = true
                }
            }
            FocusRing { radius: 13; shown: removeButton.activeFocus }
            TapArea {
                onTapped: strip.images.remove(thumb.index)
            }
        }
    }
}
