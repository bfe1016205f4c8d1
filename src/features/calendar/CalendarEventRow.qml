import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One row of the day panel: a task card, or a card for the worked time, a
// project, a milestone or an invoice that opens what it shows.
Item {
    id: row
    objectName: "calendarRow-" + kind

    required property string kind
    required property string uuid
    required property string title
    required property string subtitle
    required property string projectUuid

    implicitHeight: loader.implicitHeight

    function open() {
        if (row.kind === "project" || row.kind === "milestone")
            Routes.open("projects.detail", row, {projectUuid: row.projectUuid})
        else if (row.kind === "invoice")
            Routes.open("finance.invoice-form", row, {invoice: row.uuid})
    }

    Loader {
        id: loader
        width: row.width
        sourceComponent: row.kind === "task" ? taskCard : plainCard
    }

    Component {
        id: taskCard
        TaskListTile {
            uuid: row.uuid
            raised: false
            swipeToDelete: true
        }
    }

    Component {
        id: plainCard
        ItemDelegate {
            id: card
            objectName: "calendarCard"
            padding: 0
            focusPolicy: row.kind === "worked" ? Qt.NoFocus : Qt.StrongFocus
            hoverEnabled: row.kind !== "worked"
            Accessible.name: row.title
            Accessible.description: row.subtitle
            onClicked: row.open()
            Keys.onReturnPressed: row.open()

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
                    name: row.kind === "worked" ? "timer"
                        : row.kind === "project" ? "folder"
                        : row.kind === "milestone" ? "flag" : "receipt_long"
                    color: row.kind === "worked" ? "#1DB954" : AppTheme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    Layout.rightMargin: 14
                    spacing: 2
                    Text {
                        objectName: "calendarRowTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: row.title
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: row.kind === "worked" ? Font.Bold : Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "calendarRowSubtitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: row.subtitle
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
