pragma Singleton
import QtQuick
import Korvalt.Core
import Korvalt.Kit

// The task sheets any area opens (others through Routes). Records are passed
// by uuid: existing is a task's uuid; presetDueAt is a Date.
//   showTaskForm(context, {existing, presetProjectUuid, presetDueAt})
// It gives the sheet (or null when none opened); callback(result) follows
// its close.
QtObject {
    function showTaskForm(context, options, callback) {
        const o = options || {}
        let popup = null
        popup = Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("TaskFormSheet.qml")), {
            existingUuid: RecordUuid.of(o.existing),
            presetProjectUuid: o.presetProjectUuid || "",
            presetDueAt: o.presetDueAt instanceof Date ? o.presetDueAt : null
        }, result => {
            // The form's clean-up of uploaded files runs once it has closed.
            if (popup && popup.body) popup.body.sheetClosed()
            if (callback) callback(result)
        })
        return popup
    }
}
