pragma Singleton
import QtQuick
import Korvalt.Core
import Korvalt.Kit

// The ledger's sheets, for the ledger's own views and (through Routes) the
// finance screen.
QtObject {
    // The personal ledger's sheets. options: {existing (an entry's uuid),
    // presetDate (a new entry's date)}. The entry form may hand over to its
    // rule's form, which opens with the same context.
    function showLedgerEntryForm(context, options) {
        const o = options || {}
        const props = {}
        if (o.existing) props.existing = o.existing
        if (o.presetDate) props.presetDate = o.presetDate
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("LedgerEntryFormSheet.qml")), props, result => {
            if (typeof result === "string" && result.startsWith("rule:"))
                showLedgerRuleForm(context, result.substring(5))
        })
    }
    // existing: a rule's uuid, or empty for a new rule.
    function showLedgerRuleForm(context, existing) {
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("LedgerRuleFormSheet.qml")), existing ? {existing: existing} : {})
    }
    function showLedgerRulesSheet(context) {
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("LedgerRulesSheet.qml")), {})
    }

}
