import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger.Types

// The month's fixed household costs against its business receipts.
AppCard {
    id: card
    objectName: "ledgerBreakEven"

    // The tab's presenter; the default shows an empty card.
    property var figures: ({committedText: "", earnedText: "", gapText: "", covered: true})
    // The unit's caption; off right under the summary card, which says it.
    property bool showsUnit: true
    function toneOf(tone) { return LedgerColors.tone(tone, AppTheme.dark, AppTheme.onSurface) }

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "savings"; size: 20; iconFamily: "Material Icons Outlined" }
            AppText {
                Layout.fillWidth: true
                text: Localization.t("ledger.breakeven_title")
                role: AppText.Body
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppText {
            Layout.fillWidth: true
            visible: card.showsUnit
            text: Localization.t("common.amounts_in", {unit: Localization.t("common.toman")})
            role: AppText.Caption
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            horizontalAlignment: Text.AlignLeft
        }
        FigureRow {
            Layout.fillWidth: true
            figures: [
                Figure {
                    label: Localization.t("ledger.committed")
                    value: card.figures.committedText
                },
                Figure {
                    label: Localization.t("ledger.earned")
                    value: card.figures.earnedText
                },
                Figure {
                    label: Localization.t(card.figures.covered ? "ledger.covered" : "ledger.shortfall")
                    value: card.figures.gapText
                    valueColor: card.toneOf(card.figures.covered ? LedgerRowModel.Positive : LedgerRowModel.Warning)
                }
            ]
        }
    }
}
