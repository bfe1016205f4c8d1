import QtQuick
import Korvalt.Core
import Korvalt

// A new task, until the task form arrives.
AppSheet {
    objectName: "taskFormSheet"
    title: Localization.t("nav.tasks")

    PlaceholderBody {
        implicitWidth: 320
        implicitHeight: 160
        title: ""
        iconName: "add_task"
    }
}
