import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// An entry's card in the ledger's list: the paid toggle, the title, the
// category and date with the unpaid or overdue chip, the instalment line of
// a rule's entry, and the signed amount. Its texts and colours come finished.
AppCard {
    id: tile
    objectName: "ledgerTile"

    property string uuid
    property string icon
    property string iconFamily
    property string title
    property string subtitle
    property string chipText
    property color chipColor
    property string instalmentText
    property string amountText
    property color amountColor
    property color mutedColor
    property bool paid

    signal toggled(string uuid)
    signal opened(string uuid)
    signal removeAsked(string uuid)

    padding: 10
    implicitHeight: tileRow.implicitHeight + 2 * padding
    activeFocusOnTab: true
    border.color: activeFocus ? AppTheme.primary : AppTheme.hairline
    border.width: activeFocus ? 2 : 1
    KeyActivation { target: tile; onActivated: tile.opened(tile.uuid) }
    Keys.onDeletePressed: tile.removeAsked(tile.uuid)

    TapArea {
        onTapped: tile.opened(tile.uuid)
        onLongPressed: tile.removeAsked(tile.uuid)
    }

    RowLayout {
        id: tileRow
        width: parent.width
        spacing: 8

        IconButton {
            objectName: "ledgerPaidToggle"
            implicitWidth: 44
            implicitHeight: 44
            iconName: tile.paid ? "check_circle" : "radio_button_unchecked"
            iconColor: tile.paid ? LedgerColors.paidMark() : tile.mutedColor
            tip: Localization.t(tile.paid ? "ledger.mark_unpaid" : "ledger.mark_paid")
            onClicked: tile.toggled(tile.uuid)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            AppText {
                objectName: "ledgerTileTitle"
                Layout.fillWidth: true
                text: tile.title
                role: AppText.Body
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                AppIcon {
                    name: tile.icon
                    iconFamily: tile.iconFamily
                    size: 14
                    color: tile.mutedColor
                }
                AppText {
                    objectName: "ledgerTileSubtitle"
                    Layout.fillWidth: true
                    text: tile.subtitle
                    role: AppText.Caption
                    color: tile.mutedColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    objectName: "ledgerStateChip"
                    visible: tile.chipText !== ""
                    radius: 8
                    implicitWidth: chip.implicitWidth + 12
                    implicitHeight: chip.implicitHeight + 4
                    color: AppTheme.alpha(tile.chipColor, 13)
                    AppText {
                        id: chip
                        objectName: "ledgerStateChipText"
                        anchors.centerIn: parent
                        text: tile.chipText
                        role: AppText.LabelSmall
                        font.weight: Font.DemiBold
                        color: tile.chipColor
                    }
                }
            }
            AppText {
                objectName: "ledgerTileInstalment"
                Layout.fillWidth: true
                visible: tile.instalmentText !== ""
                text: tile.instalmentText
                role: AppText.Caption
                color: tile.mutedColor
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppText {
            objectName: "ledgerTileAmount"
            text: tile.amountText
            role: AppText.Body
            font.weight: Font.Bold
            color: tile.amountColor
        }
    }
}
