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
        return Ui.showAppSheet(context, taskForm, {})
    }
    function showStartTimerSheet(context, options) {
        return Ui.showAppSheet(context, startTimer, {})
    }
    function showStopTimerSheet(context) {
        return Ui.showAppSheet(context, startTimer, {})
    }

    property Component taskForm: Component { TaskFormSheet {} }
    property Component startTimer: Component { StartTimerSheet {} }
}
