import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// A project's status in one tap: six coloured rows, the current one checked.
AppSheet {
    id: sheet
    objectName: "projectStatusSheet"

    property string projectUuid

    title: Localization.t("projects.status")
    spacing: 0

    ProjectStatusFormController {
        id: picker
        projectUuid: sheet.projectUuid
    }
    ReportToasts { source: picker }

    Repeater {
        model: picker.rows
        delegate: TapRow {
            id: row
            required property string status
            required property string label
            required property color color
            required property bool current
            objectName: "statusRow_" + status
            Layout.fillWidth: true
            padding: 12
            onClicked: () => {
                picker.choose(row.status)
                Ui.closeSheet(row, row.status)
            }
            background: Rectangle {
                radius: 12
                color: row.down ? AppTheme.alpha(AppTheme.onSurface, 10)
                     : row.hovered || row.visualFocus ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
                border.width: row.visualFocus ? 2 : 0
                border.color: AppTheme.primary
            }
            contentItem: RowLayout {
                spacing: 14
                Rectangle {
                    implicitWidth: 12
                    implicitHeight: 12
                    radius: 6
                    color: row.color
                }
                AppText {
                    Layout.fillWidth: true
                    text: row.label
                    role: AppText.BodyLarge
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                AppIcon {
                    objectName: "statusCheck"
                    visible: row.current
                    name: "check"
                    size: 20
                    color: AppTheme.primary
                }
            }
        }
    }
}
