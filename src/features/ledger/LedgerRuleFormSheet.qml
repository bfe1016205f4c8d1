import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger.Types

// One monthly rule, new or stored. Its entries are made when it is saved.
AppSheet {
    id: sheet
    objectName: "ledgerRuleForm"
    primaryAction: saveButton

    property string existing

    title: Localization.t(form.isNew ? "ledger.new_rule" : "ledger.edit_rule_title")

    LedgerRuleFormController {
        id: form
        existing: sheet.existing
        onSaved: Ui.closeSheet(sheet, "saved")
    }
    ReportToasts { source: form }

    // After the sheet has opened: focus set before that does not stay.
    Timer {
        interval: 0
        running: true
        onTriggered: form.isNew ? titleField.forceActiveFocus() : kind.forceActiveFocus()
    }

    SegmentedButton {
        id: kind
        objectName: "ledgerRuleKind"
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
            objectName: "ledgerRuleTitle"
            Layout.fillWidth: true
            text: form.title
            onTextEdited: form.title = text
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("ledger.usual_amount") + " (" + Localization.t("common.toman") + ")" }
        MoneyField {
            objectName: "ledgerRuleAmount"
            Layout.fillWidth: true
            LayoutMirroring.enabled: false
            horizontalAlignment: TextInput.AlignLeft
            Component.onCompleted: { text = form.amountText; lastText = text }
            onTextChanged: form.amountText = text
        }
        AppText {
            Layout.fillWidth: true
            text: Localization.t("ledger.usual_amount_hint")
            role: AppText.Caption
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("ledger.day_of_month") }
            OptionPicker {
                objectName: "ledgerRuleDay"
                Layout.fillWidth: true
                title: Localization.t("ledger.day_of_month")
                options: LedgerLabels.dayOptions()
                labelOf: v => LedgerLabels.dayLabel(v)
                value: form.dayOfMonth
                onPicked: v => form.dayOfMonth = v
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("finance.category") }
            OptionPicker {
                objectName: "ledgerRuleCategory"
                Layout.fillWidth: true
                title: Localization.t("finance.category")
                options: LedgerLabels.categoryOptions()
                labelOf: v => LedgerLabels.categoryLabel(v)
                value: form.category
                onPicked: v => form.category = v
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("ledger.start_month") }
            PickerBox {
                objectName: "ledgerRuleStart"
                Layout.fillWidth: true
                text: form.startText
                onTapped: Ui.pickDate(sheet, form.startDate, d => { if (d !== undefined) form.startDate = d })
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("ledger.end_month") }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                PickerBox {
                    objectName: "ledgerRuleEnd"
                    Layout.fillWidth: true
                    text: form.endText
                    onTapped: Ui.pickDate(sheet, form.hasEnd ? form.endDate : form.startDate,
                                          d => { if (d !== undefined) form.endDate = d })
                }
                IconButton {
                    objectName: "ledgerRuleClearEnd"
                    visible: form.hasEnd
                    iconName: "close"
                    iconSize: 18
                    tip: Localization.t("ledger.clear_end")
                    onClicked: form.clearEnd()
                }
            }
        }
    }
    AppText {
        Layout.fillWidth: true
        text: Localization.t("ledger.end_hint")
        role: AppText.Caption
        color: AppTheme.alpha(AppTheme.onSurface, 55)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("ledger.remind_label") }
        OptionPicker {
            objectName: "ledgerRuleRemind"
            Layout.fillWidth: true
            title: Localization.t("ledger.remind_label")
            options: LedgerLabels.remindOptions()
            labelOf: v => LedgerLabels.remindLabel(v)
            value: form.remindShown
            onPicked: v => form.pickRemind(v)
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("timer.note") }
        LimitedTextArea {
            objectName: "ledgerRuleNote"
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
        objectName: "ledgerRuleSave"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        busy: form.busy
        onClicked: form.save()
    }
}
