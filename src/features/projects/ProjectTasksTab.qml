import QtQuick
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// The project's tasks, open ones first, and under them every file of them.
Item {
    id: root
    objectName: "projectTasksTab"

    property string projectUuid
    required property Item page

    ProjectTasksModel { id: tasks; projectUuid: root.projectUuid }
    ProjectFilesModel { id: projectFiles; projectUuid: root.projectUuid }
    ReportToasts { source: projectFiles }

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

    ProjectTaskList {
        id: list
        objectName: "projectTaskList"
        anchors.fill: parent
        anchors.margins: 16
        visible: tasks.count > 0
        clip: true
        spacing: 8
        reuseItems: true
        model: tasks
        files: projectFiles
        page: root.page
        delegate: TaskListTile {
            required uuid
            width: ListView.view.width
            raised: false
            swipeToDelete: true
            list: ListView.view
            ListView.onPooled: { release(); visible = false }
            ListView.onReused: visible = true
        }
        footer: ProjectTaskFiles {
            readonly property ProjectTaskList view: ListView.view as ProjectTaskList
            width: view.width
            files: view.files
            page: view.page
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
