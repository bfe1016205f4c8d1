import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// The saved templates by name; a tap closes with that template's uuid. A
// deletion asks first and can be undone while the sheet stays open.
AppSheet {
    id: sheet
    objectName: "projectTemplatesSheet"
    title: Localization.t("projects.from_template")

    ProjectTemplatesModel { id: templates }

    AppText {
        objectName: "templatesEmpty"
        Layout.fillWidth: true
        visible: templates.count === 0
        text: Localization.t("projects.templates_empty")
        role: AppText.Body
        color: AppTheme.alpha(AppTheme.onSurface, 55)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Repeater {
        model: templates
        delegate: TapRow {
            id: card
            required property string uuid
            required property string name
            required property string summary
            objectName: "templateCard"
            Layout.fillWidth: true
            padding: 14
            onClicked: Ui.closeSheet(card, card.uuid)
            background: Rectangle {
                radius: 16
                color: card.down ? AppTheme.alpha(AppTheme.onSurface, 8) : AppTheme.card
                border.width: card.visualFocus ? 2 : 1
                border.color: card.visualFocus ? AppTheme.primary : AppTheme.hairline
            }
            contentItem: RowLayout {
                spacing: 12
                AppIcon {
                    name: "dashboard_customize"
                    size: 22
                    color: AppTheme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        Layout.fillWidth: true
                        text: card.name
                        role: AppText.BodyLarge
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: card.summary
                        role: AppText.Caption
                        color: AppTheme.alpha(AppTheme.onSurface, 65)
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                IconButton {
                    objectName: "templateDeleteButton"
                    iconName: "delete_outline"
                    tip: Localization.t("common.delete")
                    onClicked: Ui.confirmDelete(card, "", confirmed => {
                        if (confirmed) Cascades.removeRecord(card, "project_templates", card.uuid)
                    })
                }
            }
        }
    }
}
