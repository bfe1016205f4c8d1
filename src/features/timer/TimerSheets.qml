pragma Singleton
import QtQuick
import Korvalt.Core
import Korvalt.Kit

// The timer's sheets any area opens (others through Routes). existing is a
// time entry's uuid.
//   showStartTimerSheet(context, {taskUuid, presetProjectUuid})
//   showStopTimerSheet(context)
//   showManualTimeSheet(context, projectUuid, {existing, presetTaskUuid})
// Each gives the sheet (or null when none opened); callback(result) follows
// its close.
QtObject {
    function showStartTimerSheet(context, options, callback) {
        const o = options || {}
        return timerStarter().begin(context, o.taskUuid || "", o.presetProjectUuid || "", callback)
    }
    function showStopTimerSheet(context, callback) {
        return Ui.showAppSheet(context, sheet("TimerStopSheet.qml"), {}, callback)
    }
    function showManualTimeSheet(context, projectUuid, options, callback) {
        const o = options || {}
        return Ui.showAppSheet(context, sheet("TimerManualSheet.qml"), {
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
        if (!starter) starter = sheet("TimerStartFlow.qml").createObject(null)
        return starter
    }

}
