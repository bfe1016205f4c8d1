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
        popup = Ui.showAppSheet(context, sheet("TaskFormSheet.qml"), {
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
}
