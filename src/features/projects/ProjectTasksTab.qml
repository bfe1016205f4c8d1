import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The project's tasks, open ones first, and under them every file of them.
Item {
    id: root
    objectName: "projectTasksTab"

    property string projectUuid
    required property Item page

    ProjectTasksModel { id: tasks; projectUuid: root.projectUuid }
    ProjectFilesModel { id: files; projectUuid: root.projectUuid }
    ReportToasts { source: files }

    function newTask() { Routes.open("tasks.task-form", root.page, {presetProjectUuid: root.projectUuid}) }

    EmptyState {
        objectName: "tasksEmpty"
        anchors.centerIn: parent
        visible: tasks.count === 0
        icon: "check_circle"
        title: Localization.t("tasks.empty")
        subtitle: Localization.t("tasks.empty_sub")
        actionLabel: Localization.t("tasks.new")
        onAction: root.newTask()
    }

    ListView {
        id: list
        objectName: "projectTaskList"
        anchors.fill: parent
        anchors.margins: 16
        visible: tasks.count > 0
        clip: true
        spacing: 8
        model: tasks
        delegate: TaskListTile {
            required uuid
            width: list.width
            raised: false
            swipeToDelete: true
        }
        footer: ColumnLayout {
            width: list.width
            spacing: 8
            Item { implicitHeight: 4 }
            SectionHeader {
                Layout.fillWidth: true
                title: Localization.t("projects.tab_files")
            }
            Text {
                objectName: "filesHint"
                Layout.fillWidth: true
                text: files.count === 0 ? Localization.t("projects.files_empty_sub") : files.summary
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.weight: files.count === 0 ? Font.Normal : Font.DemiBold
                lineHeight: files.count === 0 ? 1.8 : 1.0
                wrapMode: Text.Wrap
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                horizontalAlignment: Text.AlignLeft
            }
            Repeater {
                model: files
                AttachmentTile {
                    required attachment
                    required caption
                    required property string uuid
                    required property string taskUuid
                    objectName: "file-" + uuid
                    Layout.fillWidth: true
                    deletable: true
                    onDeleteRequested: Ui.confirmDelete(root.page, "", yes => {
                        if (yes) files.removeFile(taskUuid, uuid)
                    })
                }
            }
            // Room for the add button.
            Item { implicitHeight: 80 }
        }
    }

    AddFab {
        objectName: "taskFab"
        visible: tasks.count > 0
        margin: 20
        iconName: "add"
        text: Localization.t("tasks.new")
        onClicked: root.newTask()
    }
}
