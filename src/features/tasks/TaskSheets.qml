pragma Singleton
import QtQuick
import Korvalt.Core
import Korvalt

// The task and timer sheets any task list opens. The form and the timer
// sheets are still placeholders; the options are already what they take:
// showTaskForm {existing, presetDueAt, presetProjectUuid},
// showStartTimerSheet {taskUuid, presetProjectUuid}.
QtObject {
    function showTaskForm(context, options) {
        return Ui.showAppSheet(context, sheet("TaskFormSheet.qml"), {})
    }
    function showStartTimerSheet(context, options) {
        return Ui.showAppSheet(context, sheet("../timer/StartTimerSheet.qml"), {})
    }
    function showStopTimerSheet(context) {
        return Ui.showAppSheet(context, sheet("../timer/StartTimerSheet.qml"), {})
    }

    // Made on first use: a singleton naming the sheets' types would make an
    // import cycle with them.
    property var sheets: ({})
    function sheet(file) {
        if (!sheets[file]) sheets[file] = Qt.createComponent(file)
        return sheets[file]
    }
}
