import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A list that asks for a refresh when pulled down past its top and released.
// It stays scrollable however short the content is, so a short list can be
// pulled too.
ListView {
    id: list
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0

    // How far past the top a pull must go to count.
    property real pullThreshold: 72
    // How far the list is pulled down past its resting top.
    readonly property real pulled: Math.max(0, -verticalOvershoot)
    readonly property bool armed: pulled > pullThreshold
    // Holds the indicator in place, turning, while the owner refreshes.
    property bool refreshing: false

    signal refreshRequested

    boundsBehavior: Flickable.DragOverBounds
    // Rubber-banding works on any length of content.
    flickableDirection: Flickable.VerticalFlick
    interactive: true
    ScrollBar.vertical: ScrollBar {}

    onDragEnded: if (armed) refreshRequested()

    // The pull indicator above the first row.
    Item {
        parent: list
        anchors.horizontalCenter: parent.horizontalCenter
        objectName: "refreshIndicator"
        y: list.refreshing ? 8 : Math.min(list.pulled, list.pullThreshold) - height + 4
        width: 36
        height: 36
        visible: list.pulled > 4 || list.refreshing
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: AppTheme.surfaceContainerHigh
            border.width: 1
            border.color: AppTheme.hairline
        }
        AppIcon {
            anchors.centerIn: parent
            name: "refresh"
            size: 22
            rotation: 360 * Math.min(1, list.pulled / list.pullThreshold)
            color: list.armed || list.refreshing ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 55)
            RotationAnimation on rotation {
                running: list.refreshing
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }
}
