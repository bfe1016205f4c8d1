import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger

// Every monthly rule with its instalments; pause, resume, edit, add, delete.
AppSheet {
    id: sheet
    objectName: "ledgerRulesSheet"

    title: Localization.t("ledger.rules_title")

    actions: [
        IconButton {
            objectName: "ledgerRulesAdd"
            iconName: "add"
            tip: Localization.t("ledger.new_rule")
            onClicked: LedgerSheets.showLedgerRuleForm(sheet, "")
        }
    ]

    LedgerRulesSheetPresenter { id: presenter }
    ReportToasts { source: presenter }

    EmptyState {
        objectName: "ledgerRulesEmpty"
        Layout.fillWidth: true
        visible: !presenter.hasRules
        icon: "autorenew"
        title: Localization.t("ledger.rules_empty_title")
        subtitle: Localization.t("ledger.rules_empty_sub")
        actionLabel: Localization.t("ledger.new_rule")
        actionIcon: "add"
        onAction: LedgerSheets.showLedgerRuleForm(sheet, "")
    }

    Repeater {
        model: presenter.rows
        delegate: LedgerRuleRow {
            required property var model
            rowType: model.rowType
            uuid: model.uuid
            icon: model.icon
            iconFamily: model.iconFamily
            title: model.title
            countText: model.countText
            totalText: model.totalText
            tone: model.tone
            first: model.first
            subtitle: model.subtitle
            instalmentText: model.instalmentText
            amountText: model.amountText
            paid: model.paid
            extraText: model.extraText
            Layout.fillWidth: true
            Layout.leftMargin: -20
            Layout.rightMargin: -20
            onSwitched: (uuid, wanted) => presenter.setActive(uuid, wanted)
            onOpened: uuid => LedgerSheets.showLedgerRuleForm(sheet, uuid)
            onRemoveAsked: uuid => Ui.confirmDelete(sheet, Localization.t("ledger.rule_delete_confirm"), confirmed => {
                if (confirmed) Cascades.removeRecord(sheet, "ledger_rules", uuid)
            })
        }
    }
}
