pragma Singleton
import QtQuick
import Korvalt.Core

// The task and timer sheets any task list opens. The form and the timer
// sheets are still placeholders; the options are already what they take:
// showTaskForm {existing, presetDueAt, presetProjectUuid},
// showStartTimerSheet {taskUuid, presetProjectUuid}.
QtObject {
    function showTaskForm(context, options) {
        return ui().showAppSheet(context, sheet("TaskFormSheet.qml"), {})
    }
    function showStartTimerSheet(context, options) {
        return ui().showAppSheet(context, sheet("../timer/StartTimerSheet.qml"), {})
    }
    function showStopTimerSheet(context) {
        return ui().showAppSheet(context, sheet("../timer/StartTimerSheet.qml"), {})
    }

    // Made on first use: a singleton naming the sheets' types would make an
    // import cycle with them.
    property var sheets: ({})
    function sheet(file) {
        if (!sheets[file]) sheets[file] = Qt.createComponent(file)
        return sheets[file]
    }

    // The Ui singleton, reached at run time (see UiLink).
    property var uiLink: null
    function ui() {
        if (!uiLink) uiLink = Qt.createComponent(Qt.resolvedUrl("../../core/widgets/UiLink.qml")).createObject(null)
        return uiLink.ui
    }
}
