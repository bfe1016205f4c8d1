import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger

// One row of the ledger's list: a group header or an entry's tile.
Item {
    id: row

    property string rowType: ""
    property string uuid: ""
    property string icon: ""
    property string iconFamily: ""
    property string title: ""
    property string countText: ""
    property string totalText: ""
    property int tone: 0
    property string changeText: ""
    property bool first: false
    property string subtitle: ""
    property string chipText: ""
    property int chipTone: 0
    property string instalmentText: ""
    property string amountText: ""
    property bool paid: false

    function toneOf(tone) { return LedgerColors.tone(tone, AppTheme.dark, AppTheme.onSurface) }

    signal toggled(string uuid)
    signal opened(string uuid)
    signal removeAsked(string uuid)

    readonly property bool isHeader: rowType === "header"

    implicitHeight: isHeader ? header.implicitHeight : tile.implicitHeight + 8

    // Made for a header row only; an entry's row, most of the list, has none.
    Loader {
        id: header
        active: row.isHeader
        visible: row.isHeader
        width: parent.width
        sourceComponent: LedgerGroupHeader {
            id: part
            // The loader's row: a component cannot name the file's ids.
            readonly property LedgerRowDelegate owner: part.parent?.parent as LedgerRowDelegate
            icon: part.owner?.icon ?? ""
            iconFamily: part.owner?.iconFamily ?? ""
            title: part.owner?.title ?? ""
            countText: part.owner?.countText ?? ""
            totalText: part.owner?.totalText ?? ""
            totalColor: part.owner ? part.owner.toneOf(part.owner.tone) : AppTheme.onSurface
            changeText: part.owner?.changeText ?? ""
            first: part.owner?.first ?? false
        }
    }

    AppCard {
        id: tile
        objectName: "ledgerTile"
        visible: !row.isHeader
        x: 16
        width: parent.width - 32
        padding: 10
        implicitHeight: tileRow.implicitHeight + 2 * padding
        activeFocusOnTab: true
        border.color: activeFocus ? AppTheme.primary : AppTheme.hairline
        border.width: activeFocus ? 2 : 1
        KeyActivation { target: tile; onActivated: row.opened(row.uuid) }
        Keys.onDeletePressed: row.removeAsked(row.uuid)

        TapArea {
            onTapped: row.opened(row.uuid)
            onLongPressed: row.removeAsked(row.uuid)
        }

        RowLayout {
            id: tileRow
            width: parent.width
            spacing: 8

            IconButton {
                objectName: "ledgerPaidToggle"
                implicitWidth: 44
                implicitHeight: 44
                iconName: row.paid ? "check_circle" : "radio_button_unchecked"
                iconColor: row.paid ? LedgerColors.paidMark() : row.toneOf(LedgerRowModel.Muted)
                tip: Localization.t(row.paid ? "ledger.mark_unpaid" : "ledger.mark_paid")
                onClicked: row.toggled(row.uuid)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                AppText {
                    Layout.fillWidth: true
                    text: row.title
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
                        name: row.icon
                        iconFamily: row.iconFamily
                        size: 14
                        color: row.toneOf(LedgerRowModel.Muted)
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: row.subtitle
                        role: AppText.Caption
                        color: row.toneOf(LedgerRowModel.Muted)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    Rectangle {
                        objectName: "ledgerStateChip"
                        visible: row.chipText !== ""
                        radius: 8
                        implicitWidth: chip.implicitWidth + 12
                        implicitHeight: chip.implicitHeight + 4
                        color: AppTheme.alpha(row.toneOf(row.chipTone), 13)
                        AppText {
                            id: chip
                            anchors.centerIn: parent
                            text: row.chipText
                            role: AppText.LabelSmall
                            font.weight: Font.DemiBold
                            color: row.toneOf(row.chipTone)
                        }
                    }
                }
                AppText {
                    Layout.fillWidth: true
                    visible: row.instalmentText !== ""
                    text: row.instalmentText
                    role: AppText.Caption
                    color: row.toneOf(LedgerRowModel.Muted)
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            AppText {
                objectName: "ledgerTileAmount"
                text: row.amountText
                role: AppText.Body
                font.weight: Font.Bold
                color: row.toneOf(row.tone)
            }
        }
    }
}
