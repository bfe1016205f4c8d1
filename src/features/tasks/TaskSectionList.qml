import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// A list of task cards in titled sections (the first row of a section
// carries its title; a section without one has no header). Room is left below the last
// card for the floating button.
ListView {
    id: list
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0

    // The tasks counted by status, in chips above the first section; no
    // header without them.
    property var counters: []

    clip: true
    spacing: 8
    leftMargin: 16
    rightMargin: 16
    bottomMargin: 88
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    keyNavigationEnabled: true
    // A list the user has not scrolled stays at its top: a card leaving the
    // top while the list waits behind another view moves its origin, which
    // would open it on the next card with the counters cut off above it.
    // Whatever takes it off its top (the wheel, a drag, the scroll bar, the
    // keys) lets it go.
    property bool pinnedTop: true
    onMovementStarted: pinnedTop = false
    onContentYChanged: if (!atYBeginning) pinnedTop = false
    onAtYBeginningChanged: if (atYBeginning) pinnedTop = true
    onOriginYChanged: if (pinnedTop) positionViewAtBeginning()
    // Cards scrolled away wait in a pool and come back with another task.
    reuseItems: true

    // The counters card is the list's header from the start, empty (and
    // 0 px tall) while there is nothing to count: a header set only once the
    // rows exist leaves the list opened past it.
    header: countersHeader

    Component {
        id: countersHeader
        Item {
            id: head
            // Built by the list, outside this file's scope.
            readonly property TaskSectionList list: ListView.view as TaskSectionList
            readonly property bool shown: list !== null && list.counters.length > 0
            width: list ? list.width - 32 : 0
            height: shown ? countersCard.implicitHeight + 12 : 0
            // A list shown from its start keeps the card in view as it grows
            // or shrinks; one scrolled by the user stays where it is.
            property real laidOutHeight: 0
            // Where the list stood when the header changed: scrolled since
            // (the wheel may turn before the timer fires on a busy machine),
            // it is the user's and stays where it is.
            property real askedAt: 0
            onHeightChanged: {
                if (list && !list.moving
                        && list.contentY <= list.originY + Math.max(0, height - laidOutHeight) + 1) {
                    askedAt = list.contentY
                    toStart.restart()
                }
                laidOutHeight = height
            }
            // After the list has placed the header, never while it builds it.
            Timer {
                id: toStart
                interval: 0
                onTriggered: {
                    if (head.list && !head.list.moving
                            && Math.abs(head.list.contentY - head.askedAt) < 1)
                        head.list.positionViewAtBeginning()
                }
            }
            AppCard {
                id: countersCard
                objectName: "tasksCounters"
                visible: head.shown
                width: parent.width
                Flow {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: head.list ? head.list.counters : []
                        delegate: Rectangle {
                            id: counter
                            required property var modelData
                            implicitWidth: chip.implicitWidth + 20
                            implicitHeight: 28
                            radius: 14
                            color: AppTheme.alpha(modelData.color, 14)
                            Row {
                                id: chip
                                anchors.centerIn: parent
                                spacing: 6
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: counter.modelData.color
                                }
                                Text {
                                    text: counter.modelData.text
                                    font: AppTheme.labelMedium
                                    color: counter.modelData.color
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // A row: the header of its section when it opens one, then its card.
    delegate: FocusScope {
        id: row
        required property string uuid
        required property string sectionHeader
        width: ListView.view ? ListView.view.width - 32 : 0
        height: header.height + tile.height
        // Nothing a user opened on a card outlives its scrolling away.
        // A pooled card keeps its place in the scene: hidden, it takes no press.
        ListView.onPooled: { tile.release(); row.visible = false }
        ListView.onReused: row.visible = true
        Text {
            id: header
            objectName: "sectionHeader"
            visible: row.sectionHeader !== ""
            width: parent.width
            height: row.sectionHeader !== "" ? 36 : 0
            bottomPadding: 4
            verticalAlignment: Text.AlignBottom
            text: row.sectionHeader
            elide: Text.ElideRight
            font: AppTheme.titleSmall
            color: AppTheme.alpha(AppTheme.onSurface, 70)
        }
        TaskListTile {
            id: tile
            y: header.height
            width: parent.width
            focus: true
            uuid: row.uuid
            swipeToDelete: true
            list: row.ListView.view
        }
    }
}
