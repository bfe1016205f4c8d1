import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// The project's time entries, newest first, under their total.
Item {
    id: root
    objectName: "projectTimeTab"

    property string projectUuid
    required property Item page

    ProjectTimeModel { id: entries; projectUuid: root.projectUuid }

    function addEntry() { Routes.open("timer.manual-time", root.page, {projectUuid: root.projectUuid}) }
    function askDelete(uuid) {
        Ui.confirmDelete(root.page, "", yes => { if (yes) Cascades.removeRecord(root.page, "time_entries", uuid) })
    }

    EmptyState {
        objectName: "timeEmpty"
        anchors.centerIn: parent
        visible: entries.count === 0
        icon: "timer"
        title: Localization.t("timer.no_entries")
        actionLabel: Localization.t("timer.manual_entry")
        onAction: root.addEntry()
    }

    ListView {
        id: list
        // The highlight, never drawn, follows the current row at once: moving or
        // growing to its width at 400 px/s it kept the window drawing for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        objectName: "projectTimeList"
        anchors.fill: parent
        anchors.margins: 16
        visible: entries.count > 0
        clip: true
        spacing: 8
        model: entries
        header: Column {
            id: totalHeader
            // The list's own model (entries) holds the total.
            readonly property string total: ListView.view ? ListView.view.model.totalText : ""
            width: ListView.view ? ListView.view.width : 0
            bottomPadding: 12
            AppCard {
                width: parent.width
                RowLayout {
                    width: parent.width
                    AppText {
                        Layout.fillWidth: true
                        text: Localization.t("projects.tracked_time")
                        role: AppText.Body
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppText {
                        objectName: "timeTotal"
                        text: totalHeader.total
                        role: AppText.TitleMedium
                        font.weight: Font.Bold
                        color: AppTheme.primary
                    }
                }
            }
        }
        footer: Item { width: 1; height: 88 }
        delegate: ItemDelegate {
            id: tile
            required property string uuid
            required property string title
            required property string subtitle
            required property string durationText
            required property bool billable
            objectName: "entry-" + uuid
            width: ListView.view ? ListView.view.width : 0
            focusPolicy: Qt.StrongFocus
            // Heard by what it shows (its title, then its duration).
            Accessible.name: shown.text
            Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(tile)
            ContentName { id: shown; target: tile }
            onClicked: () => Routes.open("timer.manual-time", root.page, {projectUuid: root.projectUuid, existing: tile.uuid})
            onPressAndHold: () => root.askDelete(tile.uuid)
            Keys.onDeletePressed: () => root.askDelete(tile.uuid)
            background: Rectangle {
                radius: 12
                color: AppTheme.surfaceContainer
                FocusRing { shown: tile.visualFocus }
            }
            contentItem: RowLayout {
                spacing: 10
                AppIcon {
                    name: tile.billable ? "attach_money" : "timer"
                    size: 22
                    color: tile.billable ? "#1DB954" : AppTheme.alpha(AppTheme.onSurface, 40)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        Layout.fillWidth: true
                        text: tile.title
                        role: AppText.Body
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: tile.subtitle
                        role: AppText.Caption
                        color: AppTheme.alpha(AppTheme.onSurface, 55)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                AppText {
                    text: tile.durationText
                    role: AppText.Body
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                }
            }
        }
    }

    AddFab {
        objectName: "timeFab"
        margin: 20
        iconName: "more_time"
        text: Localization.t("timer.manual_entry")
        onClicked: root.addEntry()
    }
}
