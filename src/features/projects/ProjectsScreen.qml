import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// Tab 1, until the projects list arrives: a new-project button and a plain
// list whose row opens the form, whose chip opens the status sheet and whose
// template button keeps the project's terms. It
// already keeps the search contract: a search request while this tab shows
// focuses its field.
Item {
    id: root
    objectName: "projectsScreen"

    Connections {
        target: SearchFocusRequest
        function onValueChanged() { if (HomeTabController.tab === HomeTab.Projects) search.field.forceActiveFocus() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SearchField {
                id: search
                objectName: "projectsSearch"
                Layout.fillWidth: true
            }
            FilledButton {
                objectName: "newProjectButton"
                iconName: "add"
                text: Localization.t("projects.new")
                onClicked: ProjectSheets.openProjectForm(root, null)
            }
        }
        Text {
            objectName: "projectsEmpty"
            Layout.fillWidth: true
            visible: projectList.count === 0
            text: Localization.t("projects.empty")
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            horizontalAlignment: Text.AlignHCenter
        }
        ListView {
            id: projectList
            objectName: "projectsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: Repositories.projects
            delegate: ItemDelegate {
                id: row
                required property string uuid
                required property var record
                objectName: "projectRow"
                width: ListView.view.width
                padding: 14
                onClicked: ProjectSheets.openProjectDetail(root, uuid)
                background: Rectangle {
                    radius: 16
                    color: row.down ? AppTheme.alpha(AppTheme.onSurface, 8) : AppTheme.card
                    border.width: row.visualFocus ? 2 : 1
                    border.color: row.visualFocus ? AppTheme.primary : AppTheme.hairline
                }
                contentItem: RowLayout {
                    spacing: 12
                    Text {
                        Layout.fillWidth: true
                        text: row.record.title
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    IconButton {
                        objectName: "saveTemplateButton"
                        iconName: "dashboard_customize"
                        iconSize: 20
                        tip: Localization.t("projects.save_as_template")
                        onClicked: ProjectSheets.saveProjectAsTemplate(root, row.uuid)
                    }
                    StatusChip {
                        objectName: "projectStatusChip"
                        label: ProjectVocab.projectStatusLabel(row.record.status)
                        chipColor: ProjectVocab.projectStatusColor(row.record.status)
                        tappable: true
                        onTapped: ProjectSheets.showProjectStatusPicker(root, row.uuid)
                    }
                }
            }
        }
    }
}
