import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance.Types

// One expense, new or edited. Closes with true once saved; nothing is stored
// before that.
AppSheet {
    id: sheet
    objectName: "expenseFormSheet"
    primaryAction: saveButton

    // The edited expense's uuid; empty for a new one.
    property string existing

    title: form.title

    ExpenseFormController {
        id: form
        onSaved: Ui.closeSheet(sheet, true)
    }
    ReportToasts { source: form }
    Component.onCompleted: {
        form.open(sheet.existing)
        amountField.text = form.amountText
        amountField.lastText = amountField.text
        if (form.isNew) focusAmount.start()
    }
    // After the sheet has opened: focus set before that does not stay.
    Timer {
        id: focusAmount
        interval: 0
        onTriggered: amountField.forceActiveFocus()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("finance.amount") + " (" + Localization.t("common.toman") + ")" }
        MoneyField {
            id: amountField
            objectName: "expenseAmountField"
            Layout.fillWidth: true
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            horizontalAlignment: TextInput.AlignLeft
            onTextChanged: form.amountText = text
            onAccepted: form.save()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("finance.date") }
            OutlinedButton {
                objectName: "expenseDateButton"
                Layout.fillWidth: true
                iconName: "event"
                text: form.dateText
                onClicked: Ui.pickDate(sheet, form.date, picked => { if (picked) form.date = picked })
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("finance.category") }
            OptionPicker {
                objectName: "expenseCategoryPicker"
                Layout.fillWidth: true
                title: Localization.t("finance.category")
                options: form.categoryOptions
                value: form.category
                labelOf: v => FinanceVocab.categoryLabel(v)
                onPicked: v => form.category = v
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("tasks.project") }
        SearchablePicker {
            objectName: "expenseProjectPicker"
            Layout.fillWidth: true
            title: Localization.t("tasks.project")
            options: form.projectOptions
            value: form.projectValue
            onPicked: v => form.projectValue = v
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("timer.note") }
        LimitedTextArea {
            objectName: "expenseNoteField"
            Layout.fillWidth: true
            minimumLines: 2
            maximumLines: 2
            showCounter: false
            text: form.noteText
            onTextChanged: form.noteText = text
        }
    }
    FilledButton {
        id: saveButton
        objectName: "expenseSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        busy: form.busy
        onClicked: form.save()
    }
}
