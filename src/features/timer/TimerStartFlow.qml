import QtQuick
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Timer

// Starts a timer: the project from the preset or a picking sheet, after
// asking what becomes of a timer that already runs.
QtObject {
    id: flow

    property TimerFlows flows: TimerFlows {}
    // Where the last start was asked from: its window shows what the start reports.
    property Item reportContext: null

    property Connections reports: Connections {
        target: flow.flows
        function onFailed(key: string) { Ui.showSnack(flow.reportContext, Localization.t(key)) }
        function onDone(key: string) { Ui.showSnack(flow.reportContext, Localization.t(key)) }
    }

    function begin(context, taskUuid, presetProjectUuid, callback) {
        if (presetProjectUuid !== "") {
            ask(context, presetProjectUuid, taskUuid, callback)
            return null
        }
        return Ui.showAppSheet(context, projectSheet, {}, project => {
            if (typeof project === "string" && project !== "" && context)
                ask(context, project, taskUuid, callback)
            else if (callback)
                callback(false)
        })
    }
    function ask(context, projectUuid, taskUuid, callback) {
        const startedAt = flows.timerStartedAt()
        if (startedAt < 0) {
            flow.reportContext = context
            flows.answerAndStart(TimerFlows.NoAction, -1, projectUuid, taskUuid)
            if (callback) callback(true)
            return
        }
        Ui.openDialog(context, runningDialog, {message: flows.runningQuestionText()}, answer => {
            const action = answer === "save" ? TimerFlows.Save : answer === "discard" ? TimerFlows.Discard : TimerFlows.NoAction
            if (action !== TimerFlows.NoAction) {
                flow.reportContext = context
                flows.answerAndStart(action, startedAt, projectUuid, taskUuid)
            }
            if (callback) callback(action !== TimerFlows.NoAction)
        })
    }

    property Component projectSheet: Component { TimerProjectSheet {} }
    property Component runningDialog: Component { TimerRunningDialog {} }
}
