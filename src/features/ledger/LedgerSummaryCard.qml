import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger.Types

// Income, expense and balance of the month, and what is still to pay.
AppCard {
    id: card
    objectName: "ledgerSummary"

    // The tab's presenter; the default shows an empty card.
    property var figures: ({incomeText: "", expenseText: "", balanceText: "", unpaidText: "", balanceNegative: false})
    function toneOf(tone) { return LedgerColors.tone(tone, AppTheme.dark, AppTheme.onSurface) }

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        AppText {
            Layout.fillWidth: true
            text: Localization.t("common.amounts_in", {unit: Localization.t("common.toman")})
            role: AppText.Caption
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            horizontalAlignment: Text.AlignLeft
        }
        FigureRow {
            Layout.fillWidth: true
            figures: [
                Figure {
                    label: Localization.t("ledger.income")
                    value: card.figures.incomeText
                    valueColor: card.toneOf(LedgerRowModel.Positive)
                },
                Figure {
                    label: Localization.t("ledger.expense")
                    value: card.figures.expenseText
                },
                Figure {
                    label: Localization.t("ledger.balance")
                    value: card.figures.balanceText
                    valueColor: card.toneOf(card.figures.balanceNegative ? LedgerRowModel.Warning : LedgerRowModel.Positive)
                }
            ]
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
            visible: card.figures.unpaidText !== ""
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.figures.unpaidText !== ""
            spacing: 6
            AppIcon { name: "schedule"; size: 18; color: card.toneOf(LedgerRowModel.Attention) }
            AppText {
                objectName: "ledgerUnpaidLine"
                Layout.fillWidth: true
                text: card.figures.unpaidText
                role: AppText.BodySmall
                color: card.toneOf(LedgerRowModel.Attention)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
