import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One row of the day panel: a task card, or a card for the worked time, a
// project, a milestone or an invoice that opens what it shows. The panel
// hands the rows it scrolls away to the rows it scrolls in: each card is
// made the first time its row shows one and kept, hidden, while the row
// shows the other.
Item {
    id: row
    objectName: "calendarRow-" + kind

    required property string kind
    required property string uuid
    required property string title
    required property string subtitle
    // The route a tap opens and what it hands it; empty opens nothing.
    required property string target
    required property var targetOptions

    readonly property bool isTask: kind === "task"

    implicitHeight: row.isTask ? taskLoader.implicitHeight : plainLoader.implicitHeight

    function open() {
        if (row.target !== "") Routes.open(row.target, row, row.targetOptions)
    }

    // Waiting in the pool, hidden where it last stood: nothing reaches it
    // there, nothing opened on its task card stays open, and the list takes
    // back the focus it held.
    ListView.onPooled: {
        (taskLoader.item as TaskListTile)?.release()
        TabOrder.handFocusBack(row, row.ListView.view)
        row.visible = false
    }
    ListView.onReused: row.visible = true
    // Rows are reused: keep Tab going down the list as it is seen.
    onYChanged: TabOrder.byPlace(parent)

    Loader {
        id: taskLoader
        // Made for the row's first task, kept while it shows something else.
        active: row.isTask || taskLoader.status === Loader.Ready
        visible: row.isTask
        width: row.width
        sourceComponent: taskCard
    }

    Loader {
        id: plainLoader
        active: !row.isTask || plainLoader.status === Loader.Ready
        visible: !row.isTask
        width: row.width
        sourceComponent: plainCard
    }

    Component {
        id: taskCard
        TaskListTile {
            // The row, through the loader: a loaded card cannot name its ids.
            readonly property CalendarEventRow host: parent ? parent.parent as CalendarEventRow : null
            uuid: host && host.isTask ? host.uuid : ""
            raised: false
            swipeToDelete: true
            list: host ? host.ListView.view : null
        }
    }

    Component {
        id: plainCard
        ItemDelegate {
            id: card
            // The row, through the loader: a loaded card cannot name its ids.
            readonly property CalendarEventRow host: parent ? parent.parent as CalendarEventRow : null
            readonly property string kind: host && !host.isTask ? host.kind : ""
            objectName: "calendarCard"
            padding: 0
            focusPolicy: kind === "worked" ? Qt.NoFocus : Qt.StrongFocus
            hoverEnabled: kind !== "worked"
            Accessible.name: host && !host.isTask ? host.title : ""
            Accessible.description: host && !host.isTask ? host.subtitle : ""
            onClicked: card.host.open()
            KeyActivation {}

            background: Rectangle {
                radius: 14
                color: AppTheme.card
                border.width: card.visualFocus ? 2 : 1
                border.color: card.visualFocus ? AppTheme.primary : AppTheme.hairline
            }
            contentItem: RowLayout {
                spacing: 12
                AppIcon {
                    Layout.leftMargin: 14
                    name: card.kind === "worked" ? "timer"
                        : card.kind === "project" ? "folder"
                        : card.kind === "milestone" ? "flag" : "receipt_long"
                    color: card.kind === "worked" ? "#1DB954" : AppTheme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    Layout.rightMargin: 14
                    spacing: 2
                    AppText {
                        objectName: "calendarRowTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: card.kind !== "" ? card.host.title : ""
                        role: AppText.BodyLarge
                        font.weight: card.kind === "worked" ? Font.Bold : Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    BodyText {
                        objectName: "calendarRowSubtitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: card.kind !== "" ? card.host.subtitle : ""
                        font: AppTheme.bodySmall
                        color: AppTheme.alpha(AppTheme.onSurface, 60)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
