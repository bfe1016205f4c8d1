import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// A list of task cards in titled sections (rows carry their section's
// title; a section without one has no header). Room is left below the last
// card for the floating button.
ListView {
    id: list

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

    section.property: "sectionTitle"
    section.delegate: Item {
        required property string section
        width: ListView.view ? ListView.view.width - 32 : 0
        height: section === "" ? 0 : 36
        Text {
            visible: parent.section !== ""
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            width: parent.width
            text: parent.section
            font: AppTheme.titleSmall
            color: AppTheme.alpha(AppTheme.onSurface, 70)
        }
    }

    header: counters.length > 0 ? countersHeader : null

    Component {
        id: countersHeader
        Item {
            id: head
            // Built by the list, outside this file's scope.
            readonly property TaskSectionList list: ListView.view as TaskSectionList
            width: list ? list.width - 32 : 0
            height: countersCard.implicitHeight + 12
            AppCard {
                id: countersCard
                objectName: "tasksCounters"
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

    delegate: TaskListTile {
        required uuid
        width: ListView.view ? ListView.view.width - 32 : 0
        swipeToDelete: true
    }
}
