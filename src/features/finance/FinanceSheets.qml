pragma Singleton
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance.Types

// The finance sheets other screens open.
QtObject {
    // options: {existing (record or uuid), presetInvoiceUuid, presetProjectUuid};
    // callback(saved) once the sheet has closed. Nothing opens for a view
    // that is no longer shown, nor for a transfer record: the form would
    // store its leg as a plain payment and the pair would stop summing to
    // zero (a transfer is only undone, through confirmAndRemoveIncome).
    function showIncomeForm(context, options, callback) {
        if (!context || !context.visible) return null
        const o = options || {}
        if (o.existing && IncomeRemoval.isTransfer(o.existing)) return null
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("IncomeFormSheet.qml")),
                                 {existing: RecordUuid.of(o.existing),
                                  presetInvoiceUuid: o.presetInvoiceUuid ? o.presetInvoiceUuid : "",
                                  presetProjectUuid: o.presetProjectUuid ? o.presetProjectUuid : ""},
                                 result => { if (callback) callback(result === true) })
    }
    // A transfer record asks to undo its whole transfer; any other income
    // asks the delete question and goes without undo.
    function confirmAndRemoveIncome(context, record, callback) {
        const done = ok => {
            const outcome = ok === true ? IncomeRemoval.remove(record) : {removed: false, failure: ""}
            if (outcome.failure) Ui.showSnack(context, Localization.t(outcome.failure))
            if (callback) callback(outcome.removed)
        }
        if (IncomeRemoval.isTransfer(record))
            return Ui.confirm(context, Localization.t("finance.transfer_undo_confirm"), {}, done)
        return Ui.confirmDelete(context, "", done)
    }
    // options: {existing (record or uuid)}; callback(saved) once closed.
    function showExpenseForm(context, options, callback) {
        if (!context || !context.visible) return null
        const o = options || {}
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("ExpenseFormSheet.qml")),
                                 {existing: RecordUuid.of(o.existing)},
                                 result => { if (callback) callback(result === true) })
    }
    // The delete question, then the removal with its undo toast.
    function removeExpense(context, expenseUuid) {
        return Ui.confirmDelete(context, "", ok => {
            if (ok === true) Cascades.removeRecord(context, "expenses", expenseUuid)
        })
    }
    // options: {presetProjectUuid} for a new invoice, or {invoice: uuid} to
    // edit a stored one. Pushes the page.
    function openInvoiceForm(context, options) {
        const o = options || {}
        return context.ApplicationWindow.window.pushPage(Ui.component(Qt.resolvedUrl("InvoiceFormScreen.qml")),
                                                         {invoice: RecordUuid.of(o.invoice),
                                                          presetProjectUuid: o.presetProjectUuid ? o.presetProjectUuid : ""})
    }
    function editInvoice(context, invoice) {
        return openInvoiceForm(context, {invoice: invoice})
    }
    // The invoice page's add-item sheet: the typed item goes to form.
    function showInvoiceItemSheet(context, form) {
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("InvoiceItemSheet.qml")), {form: form})
    }

    // Offers the surplus of an overpaid invoice to the invoices that need it;
    // the chosen one gets all of it once the sheet has closed, and the outcome
    // is toasted only while the opener is still shown.
    function showSurplusTransferSheet(context, sourceUuid, surplus, callback) {
        if (!(surplus > 0)) return null
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("SurplusTransferSheet.qml")), {sourceUuid: sourceUuid, surplus: surplus}, target => {
            if (!target) return
            const done = SurplusTransfer.transfer(sourceUuid, target, surplus)
            if (context && context.visible) Ui.showSnack(context, SurplusTransfer.outcomeText(done))
            if (callback) callback(done)
        })
    }

}
