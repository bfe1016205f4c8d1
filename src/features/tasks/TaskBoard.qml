// The columns and cards are this board's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Tasks.Types

// Four status columns side by side. A card held for 500 ms is lifted above
// every column, where it was grabbed, and dropped on a column to take its
// status; near either edge the board scrolls toward it. The column is the
// one under the card's grab point when it is let go: the board may have
// scrolled under a card that did not move.
Item {
    id: board

    property TasksScreenPresenter screen
    property string dragUuid: ""
    property point pointer
    readonly property bool dragging: dragUuid !== ""
    // The status of the column under the lifted card, or -1; contentX is
    // an argument so that a scroll alone re-evaluates it.
    readonly property int hoverStatus: dragging ? statusUnderCard(lifted.x, lifted.y, columns.contentX) : -1
    readonly property real columnWidth: Math.round(screen ? screen.columnWidth(Window.width, columns.width, columns.spacing) : 280)

    ListView {
        id: columns
        // The highlight, never drawn, follows the current row at once: moving or
        // growing to its width at 400 px/s it kept the window drawing for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        objectName: "boardColumns"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        orientation: ListView.Horizontal
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        interactive: !board.dragging
        // The column of a dragged card must outlive scrolling away from it.
        cacheBuffer: 4 * 300
        model: board.screen ? board.screen.columns : []
        ScrollBar.horizontal: ScrollBar {}

        delegate: Rectangle {
            id: column
            required property var modelData
            readonly property TaskBoardColumn info: modelData
            objectName: "boardColumn" + info.status
            width: board.columnWidth
            height: ListView.view.height
            radius: 16
            color: board.hoverStatus === info.status ? AppTheme.alpha(info.color, 18) : AppTheme.alpha(AppTheme.onSurface, 4)

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                // Anchored, not a row layout: Qt 6.4's layouts can keep the
                // count's width from before the column was first shown (0
                // tasks), and a count of thousands was then drawn over the
                // title. The count stays whole; the title gives way with an
                // ellipsis.
                Item {
                    id: head
                    Layout.fillWidth: true
                    Layout.margins: 4
                    implicitHeight: Math.max(title.implicitHeight, count.implicitHeight)
                    Rectangle {
                        id: dot
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 5
                        color: column.info.color
                    }
                    AppText {
                        id: title
                        objectName: "boardTitle" + column.info.status
                        anchors.left: dot.right
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, Math.min(implicitWidth, head.width - dot.width - 12 - count.implicitWidth))
                        text: column.info.label
                        role: AppText.Body
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                    }
                    AppText {
                        id: count
                        objectName: "boardCount" + column.info.status
                        anchors.left: title.right
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: column.info.countText
                        role: AppText.Body
                        font.weight: Font.Bold
                        color: AppTheme.alpha(AppTheme.onSurface, 45)
                    }
                }

                ListView {
                    // The highlight, never drawn, follows the current row at once: moving or
                    // growing to its width at 400 px/s it kept the window drawing for seconds.
                    highlightMoveDuration: 0
                    highlightResizeDuration: 0
                    objectName: "boardList" + column.info.status
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 8
                    bottomMargin: 80
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: !board.dragging
                    reuseItems: true
                    model: column.info.model

                    delegate: Item {
                        id: slot
                        required property string uuid
                        width: ListView.view.width
                        height: card.implicitHeight
                        ListView.onPooled: { card.release(); slot.visible = false }
                        ListView.onReused: slot.visible = true

                        TaskListTile {
                            id: card
                            width: parent.width
                            uuid: slot.uuid
                            swipeToDelete: false
                            routedTaps: true
                            list: slot.ListView.view
                            opacity: board.dragUuid === slot.uuid ? 0.35 : 1
                        }

                        // Our own hold: Qt 6.4's DragHandler has no press delay.
                        // Under a sheet or dialog it lifts nothing.
                        PressArea {
                            id: hold
                            objectName: "boardHold"
                            anchors.fill: parent
                            pressAndHoldInterval: 500
                            preventStealing: board.dragUuid === slot.uuid
                            // A tap goes on to the card's own areas below.
                            propagateComposedEvents: true
                            onClicked: mouse => mouse.accepted = false
                            onPressAndHold: mouse => {
                                const at = slot.mapToItem(board, 0, 0)
                                lifted.x = at.x + (slot.width - lifted.width) / 2
                                lifted.y = at.y
                                lifted.grab = Qt.point(mouse.x - (slot.width - lifted.width) / 2, mouse.y)
                                board.dragUuid = slot.uuid
                                board.pointer = hold.mapToItem(columns, mouse.x, mouse.y)
                                autoScroll.start()
                            }
                            // The lifted card follows the pointer, held where it was grabbed.
                            onPositionChanged: mouse => hold.follow(mouse)
                            onReleased: mouse => {
                                hold.follow(mouse)
                                board.endDrag(true)
                            }
                            onCanceled: board.endDrag(false)
                            function follow(mouse) {
                                if (board.dragUuid !== slot.uuid) return
                                board.pointer = hold.mapToItem(columns, mouse.x, mouse.y)
                                const at = hold.mapToItem(board, mouse.x, mouse.y)
                                lifted.x = at.x - lifted.grab.x
                                lifted.y = at.y - lifted.grab.y
                            }
                        }
                    }
                }
            }
        }
    }

    // The card under the pointer, above every column.
    TaskListTile {
        id: lifted
        objectName: "boardLifted"
        property point grab
        visible: board.dragging
        z: 10
        width: board.columnWidth - 24
        uuid: board.dragUuid
        raised: true
        swipeToDelete: false
        focusPolicy: Qt.NoFocus
        // Drawn as the card at rest (a disabled one greys its controls), at
        // its own height: narrower than the card it lifts, its lines may
        // wrap once more. Nothing on it takes a press, a hover or the wheel.
        MouseArea {
            z: 100
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = false
        }
    }

    Timer {
        id: autoScroll
        interval: 16
        repeat: true
        onTriggered: {
            const x = board.screen.autoScrollX(board.pointer.x, columns.width, columns.contentX,
                                               columns.originX, columns.contentWidth)
            if (!isNaN(x)) columns.contentX = x
        }
    }

    // The card's grab point is where the pointer holds it.
    function statusUnderCard(x, y, contentX) {
        const at = columns.contentItem.mapFromItem(board, x + lifted.grab.x, y + lifted.grab.y)
        return board.screen.columnStatus(columns.indexAt(at.x, at.y))
    }

    function endDrag(dropIt) {
        autoScroll.stop()
        if (!dragging) return
        // Read now, not from the last hover: the board may have scrolled since.
        const status = statusUnderCard(lifted.x, lifted.y, columns.contentX)
        const uuid = dragUuid
        dragUuid = ""
        if (dropIt && status >= 0) screen.dropTask(uuid, status)
    }
}
