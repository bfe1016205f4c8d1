pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// Where an overpaid invoice's surplus goes: the invoices that still need at
// least that much, smallest remainder first. A tap closes the sheet with the
// chosen invoice's uuid; the opener runs the transfer.
AppSheet {
    id: sheet
    objectName: "surplusTransferSheet"

    property string sourceUuid
    property real surplus: 0

    title: Localization.t("finance.transfer_title")

    SurplusTransferChoice { id: sheetState }
    Component.onCompleted: sheetState.load(sheet.sourceUuid, sheet.surplus)

    // The surplus header.
    Rectangle {
        objectName: "surplusHeader"
        Layout.fillWidth: true
        implicitHeight: headerRow.implicitHeight + 28
        radius: 16
        color: AppTheme.alpha("#F59E0B", 10)
        RowLayout {
            id: headerRow
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12
            AppIcon {
                name: "call_split"
                size: 26
                color: "#F59E0B"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: sheetState.headerText
                    role: AppText.BodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                AppText {
                    objectName: "surplusAmount"
                    Layout.fillWidth: true
                    text: sheetState.surplusText
                    role: AppText.HeadlineSmall
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }

    FieldLabel {
        visible: sheetState.hasTargets
        text: Localization.t("finance.transfer_pick")
    }
    Repeater {
        model: sheetState.targets
        delegate: SurplusTargetTile {
            id: tile
            required property int index
            required number
            required subtitle
            required remainingText
            Layout.fillWidth: true
            onChosen: {
                const target = sheetState.choose(tile.index)
                if (target !== "") Ui.closeSheet(sheet, target)
            }
        }
    }
    AppText {
        objectName: "noTargets"
        visible: !sheetState.hasTargets
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.bottomMargin: 18
        text: Localization.t("finance.transfer_no_targets")
        role: AppText.Body
        color: AppTheme.alpha(AppTheme.onSurface, 55)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
