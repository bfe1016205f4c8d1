import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger

// One ledger entry, new or stored. A new one may become a monthly rule.
// Closes with "rule:<uuid>" when the user asked to edit the entry's rule.
AppSheet {
    id: sheet
    objectName: "ledgerEntryForm"
    primaryAction: saveButton

    property string existing
    property var presetDate

    title: Localization.t(form.isNew ? "ledger.new_entry" : "ledger.edit_entry")

    LedgerEntryFormController {
        id: form
        existing: sheet.existing
        presetDate: sheet.presetDate instanceof Date ? sheet.presetDate : new Date(NaN)
        onSaved: Ui.closeSheet(sheet, "saved")
    }
    ReportToasts { source: form }

    // After the sheet has opened: focus set before that does not stay.
    Timer {
        id: focusTitle
        interval: 0
        onTriggered: titleField.forceActiveFocus()
    }
    Component.onCompleted: if (form.isNew) focusTitle.start()

    SegmentedButton {
        objectName: "ledgerEntryKind"
        Layout.fillWidth: true
        labels: [Localization.t("ledger.kind_expense"), Localization.t("ledger.kind_income")]
        index: form.kindIndex
        onSelected: i => form.kindIndex = i
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("ledger.entry_title") }
        AppTextField {
            id: titleField
            objectName: "ledgerEntryTitle"
            Layout.fillWidth: true
            text: form.title
            onTextEdited: form.title = text
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("finance.amount") + " (" + Localization.t("common.toman") + ")" }
        MoneyField {
            id: amountField
            objectName: "ledgerEntryAmount"
            Layout.fillWidth: true
            LayoutMirroring.enabled: false
            horizontalAlignment: TextInput.AlignLeft
            Component.onCompleted: { text = form.amountText; lastText = text }
            onTextChanged: form.amountText = text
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
            PickerBox {
                objectName: "ledgerEntryDate"
                Layout.fillWidth: true
                text: form.dateText
                onTapped: Ui.pickDate(sheet, form.date, d => { if (d !== undefined) form.date = d })
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("finance.category") }
            OptionPicker {
                objectName: "ledgerEntryCategory"
                Layout.fillWidth: true
                title: Localization.t("finance.category")
                options: LedgerLabels.categoryOptions()
                labelOf: v => LedgerLabels.categoryLabel(v)
                value: form.category
                onPicked: v => form.category = v
            }
        }
    }
    LedgerSwitchLine {
        objectName: "ledgerEntryPaid"
        Layout.fillWidth: true
        title: Localization.t("ledger.paid")
        subtitle: Localization.t("ledger.paid_sub")
        isOn: form.paid
        onSwitched: wanted => form.paid = wanted
    }
    LedgerSwitchLine {
        objectName: "ledgerEntryRepeat"
        Layout.fillWidth: true
        visible: form.isNew
        title: Localization.t("ledger.repeat_monthly")
        subtitle: form.repeatText
        isOn: form.repeatMonthly
        onSwitched: wanted => form.repeatMonthly = wanted
    }
    RowLayout {
        objectName: "ledgerEntryRuleRow"
        Layout.fillWidth: true
        visible: form.ruleUuid !== ""
        spacing: 8
        AppIcon { name: "autorenew"; size: 20; color: AppTheme.alpha(AppTheme.onSurface, 55) }
        AppText {
            Layout.fillWidth: true
            text: Localization.t("ledger.part_of_rule")
            role: AppText.BodySmall
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        TextButton {
            objectName: "ledgerEntryEditRule"
            text: Localization.t("ledger.edit_rule")
            onClicked: Ui.closeSheet(sheet, "rule:" + form.ruleUuid)
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("timer.note") }
        LimitedTextArea {
            objectName: "ledgerEntryNote"
            Layout.fillWidth: true
            minimumLines: 1
            maximumLines: 2
            showCounter: false
            text: form.note
            onTextChanged: form.note = text
        }
    }
    FilledButton {
        id: saveButton
        objectName: "ledgerEntrySave"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        busy: form.busy
        onClicked: form.save()
    }
}
