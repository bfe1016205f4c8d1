// The project rows are this sheet's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// Picks the project of a new timer; closes with its uuid.
AppSheet {
    id: sheet
    objectName: "timerProjectSheet"
    title: Localization.t("timer.select_project")
    scrollable: false

    TimerFlows { id: flows }

    BodyText {
        objectName: "timerNoProjects"
        visible: flows.openProjects.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 24
        Layout.bottomMargin: 24
        horizontalAlignment: Text.AlignHCenter
        text: Localization.t("projects.empty")
        font: AppTheme.bodyLarge
        color: AppTheme.onSurfaceVariant
    }
    ListView {
        // The highlight, never drawn, follows the current row at once: moving or
        // growing to its width at 400 px/s it kept the window drawing for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        visible: flows.openProjects.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 420)
        clip: true
        model: flows.openProjects
        delegate: TapRow {
            id: row
            required property var modelData
            required property int index
            objectName: "timerProject" + index
            width: ListView.view.width
            // Reached by Tab and chosen with Space or Enter, like a picker's rows.
            onClicked: Ui.closeSheet(sheet, row.modelData.value)
            FocusRing { anchors.margins: 1; shown: row.visualFocus }
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "folder"; color: AppTheme.primary }
                BodyText {
                    Layout.fillWidth: true
                    text: row.modelData.label
                    elide: Text.ElideRight
                    font: AppTheme.bodyLarge
                    color: AppTheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
