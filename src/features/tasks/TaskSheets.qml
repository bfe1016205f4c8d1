pragma Singleton
import QtQuick
import Korvalt.Core

// The task and timer sheets any area opens. Records are passed by uuid:
// existing is a task's (or, for the manual sheet, a time entry's) uuid;
// presetDueAt is a Date.
//   showTaskForm(context, {existing, presetProjectUuid, presetDueAt})
//   showStartTimerSheet(context, {taskUuid, presetProjectUuid})
//   showStopTimerSheet(context)
//   showManualTimeSheet(context, projectUuid, {existing, presetTaskUuid})
// Each gives the sheet (or null when none opened); callback(result) follows
// its close.
QtObject {
    function showTaskForm(context, options, callback) {
        const o = options || {}
        let popup = null
        popup = ui().showAppSheet(context, sheet("TaskFormSheet.qml"), {
            existingUuid: uuidOf(o.existing),
            presetProjectUuid: o.presetProjectUuid || "",
            presetDueAt: o.presetDueAt instanceof Date ? o.presetDueAt : null
        }, result => {
            // The form's clean-up of uploaded files runs once it has closed.
            if (popup && popup.body) popup.body.sheetClosed()
            if (callback) callback(result)
        })
        return popup
    }
    function showStartTimerSheet(context, options, callback) {
        const o = options || {}
        return timerStarter().begin(context, o.taskUuid || "", o.presetProjectUuid || "", callback)
    }
    function showStopTimerSheet(context, callback) {
        return ui().showAppSheet(context, sheet("../timer/TimerStopSheet.qml"), {}, callback)
    }
    function showManualTimeSheet(context, projectUuid, options, callback) {
        const o = options || {}
        return ui().showAppSheet(context, sheet("../timer/TimerManualSheet.qml"), {
            projectUuid: projectUuid || "",
            existingUuid: uuidOf(o.existing),
            presetTaskUuid: o.presetTaskUuid || ""
        }, callback)
    }

    // A uuid, or a record that carries one.
    function uuidOf(value) {
        if (!value) return ""
        if (typeof value === "string") return value
        return value.uuid ? String(value.uuid) : ""
    }

    // Made on first use: a singleton naming the sheets' types would make an
    // import cycle with them.
    property var sheets: ({})
    function sheet(file) {
        if (!sheets[file]) sheets[file] = Qt.createComponent(file)
        return sheets[file]
    }
    property var starter: null
    function timerStarter() {
        if (!starter) starter = sheet("../timer/TimerStartFlow.qml").createObject(null)
        return starter
    }

    // The Ui singleton, reached at run time (see UiLink).
    property var uiLink: null
    function ui() {
        if (!uiLink) uiLink = Qt.createComponent(Qt.resolvedUrl("../../core/widgets/UiLink.qml")).createObject(null)
        return uiLink.ui
    }
}
