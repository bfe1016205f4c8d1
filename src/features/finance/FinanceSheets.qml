pragma Singleton
import QtQuick
import Korvalt.Core

// The finance sheets other screens open.
QtObject {
    // Offers the surplus of an overpaid invoice to the invoices that need it;
    // the chosen one gets all of it once the sheet has closed, and the outcome
    // is toasted only while the opener is still shown.
    function showSurplusTransferSheet(context, sourceUuid, surplus, callback) {
        if (!(surplus > 0)) return null
        return ui().showAppSheet(context, surplusSheet(), {sourceUuid: sourceUuid, surplus: surplus}, target => {
            if (!target) return
            const done = SurplusTransfer.transfer(sourceUuid, target, surplus)
            if (context && context.visible) ui().showSnack(context, SurplusTransfer.outcomeText(done))
            if (callback) callback(done)
        })
    }

    // Made on first use: a static reference would tie this singleton and the
    // sheet, which imports the module, into a cycle.
    property Component surplusComponent: null

    function surplusSheet() {
        if (!surplusComponent) surplusComponent = Qt.createComponent("SurplusTransferSheet.qml")
        return surplusComponent
    }

    // The Ui singleton, reached at run time (see UiLink).
    property var uiLink: null
    function ui() {
        if (!uiLink) uiLink = Qt.createComponent(Qt.resolvedUrl("../../core/widgets/UiLink.qml")).createObject(null)
        return uiLink.ui
    }

    // The personal ledger's sheets. options: {existing (an entry's uuid),
    // presetDate (a new entry's date)}. The entry form may hand over to its
    // rule's form, which opens with the same context.
    function showLedgerEntryForm(context, options) {
        const o = options || {}
        const props = {}
        if (o.existing) props.existing = o.existing
        if (o.presetDate) props.presetDate = o.presetDate
        return ui().showAppSheet(context, ledgerSheet("LedgerEntryFormSheet.qml"), props, result => {
            if (typeof result === "string" && result.startsWith("rule:"))
                showLedgerRuleForm(context, result.substring(5))
        })
    }
    // existing: a rule's uuid, or empty for a new rule.
    function showLedgerRuleForm(context, existing) {
        return ui().showAppSheet(context, ledgerSheet("LedgerRuleFormSheet.qml"), existing ? {existing: existing} : {})
    }
    function showLedgerRulesSheet(context) {
        return ui().showAppSheet(context, ledgerSheet("LedgerRulesSheet.qml"), {})
    }

    property var ledgerComponents: ({})
    function ledgerSheet(file) {
        if (!ledgerComponents[file]) ledgerComponents[file] = Qt.createComponent(Qt.resolvedUrl("../ledger/" + file))
        return ledgerComponents[file]
    }
}
