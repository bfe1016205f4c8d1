pragma Singleton
import QtQuick
import Korvalt.Core
import Korvalt.Kit

// The client form, for the clients' own views and (through Routes) the
// project form.
QtObject {
    // options: {existing: clientUuid}; callback(uuid) with the saved
    // client's uuid, or with null when the sheet closed without saving.
    function showClientForm(context, options, callback) {
        const existing = options && options.existing ? options.existing : ""
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("ClientFormSheet.qml")), {existing: existing},
                               result => { if (callback) callback(typeof result === "string" ? result : null) })
    }

}
