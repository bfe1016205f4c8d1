import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger

// One row of the rules sheet: a group header or a rule's tile.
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
    property bool first: false
    property string subtitle: ""
    property string instalmentText: ""
    property string amountText: ""
    property bool paid: false
    property string extraText: ""

    function toneOf(tone) { return LedgerColors.tone(tone, AppTheme.dark, AppTheme.onSurface) }

    signal switched(string uuid, bool wanted)
    signal opened(string uuid)
    signal removeAsked(string uuid)

    readonly property bool isHeader: rowType === "header"
    readonly property color muted: row.toneOf(LedgerRowModel.Muted)

    implicitHeight: isHeader ? header.implicitHeight : tile.implicitHeight + 8

    LedgerGroupHeader {
        id: header
        visible: row.isHeader
        width: parent.width
        icon: row.icon
        iconFamily: row.iconFamily
        title: row.title
        countText: row.countText
        totalText: row.totalText
        totalColor: row.toneOf(row.tone)
        first: row.first
    }

    AppCard {
        id: tile
        objectName: "ledgerRuleTile"
        visible: !row.isHeader
        x: 16
        width: parent.width - 32
        padding: 12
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
            spacing: 10

            AppIcon {
                name: row.icon
                iconFamily: row.iconFamily
                size: 22
                color: row.toneOf(row.tone)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                AppText {
                    Layout.fillWidth: true
                    text: row.title
                    role: AppText.Body
                    font.weight: Font.Bold
                    color: row.paid ? AppTheme.onSurface : row.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                AppText {
                    objectName: "ledgerRuleSubtitle"
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    text: row.subtitle + "<b><font color=\"" + row.toneOf(row.tone) + "\">"
                          + row.amountText + "</font></b>" + row.extraText
                    role: AppText.Caption
                    color: row.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                AppText {
                    Layout.fillWidth: true
                    visible: row.instalmentText !== ""
                    text: row.instalmentText
                    role: AppText.Caption
                    color: row.muted
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Switch {
                objectName: "ledgerRuleSwitch"
                // Heard by what it sets on which row ("Paid: Rent").
                Accessible.name: Localization.t("common.field_value", {cap: Localization.t("ledger.paid"), val: row.title})
                Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(row)
                checkable: false
                checked: row.paid
                onClicked: row.switched(row.uuid, !row.paid)
                KeyActivation {}
            }
        }
    }
}
