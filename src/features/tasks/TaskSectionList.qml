import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// A list of task cards in titled sections (rows carry their section's
// title; a section without one has no header). Room is left below the last
// card for the floating button.
ListView {
    id: list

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

    delegate: TaskListTile {
        required uuid
        width: ListView.view ? ListView.view.width - 32 : 0
        swipeToDelete: true
    }
}
