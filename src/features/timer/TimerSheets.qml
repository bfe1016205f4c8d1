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
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("TimerStopSheet.qml")), {}, callback)
    }
    function showManualTimeSheet(context, projectUuid, options, callback) {
        const o = options || {}
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("TimerManualSheet.qml")), {
            projectUuid: projectUuid || "",
            existingUuid: RecordUuid.of(o.existing),
            presetTaskUuid: o.presetTaskUuid || ""
        }, callback)
    }

    property var starter: null
    function timerStarter() {
        if (!starter) starter = Ui.component(Qt.resolvedUrl("TimerStartFlow.qml")).createObject(null)
        return starter
    }

}
