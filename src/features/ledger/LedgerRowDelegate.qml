import QtQuick
import Korvalt.Kit
import Korvalt.Ledger

// One row of the ledger's list: a group header or an entry's tile, its texts
// finished by the row model. The list hands the rows it scrolls away to the
// rows it scrolls in, a header's to a tile and back: each part is made the
// first time its row needs it and kept, hidden and emptied, while the row
// shows the other.
Item {
    id: row

    required property int index
    required property string rowType
    required property string uuid
    required property string icon
    required property string iconFamily
    required property string title
    required property string countText
    required property string totalText
    required property int tone
    required property string changeText
    required property bool first
    required property string subtitle
    required property string chipText
    required property int chipTone
    required property string instalmentText
    required property string amountText
    required property bool paid

    readonly property LedgerList list: ListView.view as LedgerList
    readonly property bool isHeader: rowType === "header"
    // The theme's colours of the row's tones, worked out once for the row.
    readonly property color mutedColor: LedgerColors.tone(LedgerRowModel.Muted, AppTheme.dark, AppTheme.onSurface)
    readonly property color toneColor: LedgerColors.tone(row.tone, AppTheme.dark, AppTheme.onSurface)
    readonly property color chipColor: LedgerColors.tone(row.chipTone, AppTheme.dark, AppTheme.onSurface)

    width: row.list ? row.list.width : 0
    implicitHeight: row.isHeader ? ((header.item as Item)?.implicitHeight ?? 0)
                                 : ((tile.item as Item)?.implicitHeight ?? -8) + 8

    // Waiting in the pool, hidden where it last stood: nothing reaches it
    // there, and the list takes back the focus it held.
    ListView.onPooled: {
        TabOrder.handFocusBack(row, row.list)
        row.visible = false
    }
    ListView.onReused: row.visible = true
    // Rows are reused: keep Tab going down the list as it is seen.
    onYChanged: TabOrder.byPlace(parent)

    Loader {
        id: header
        // Made for the row's first header, kept when it shows a tile again.
        active: row.isHeader || header.status === Loader.Ready
        visible: row.isHeader
        width: parent.width
        sourceComponent: LedgerGroupHeader {
            id: headerPart
            // The loader's row: a component cannot name the file's ids.
            readonly property LedgerRowDelegate owner: headerPart.parent?.parent as LedgerRowDelegate
            readonly property bool shown: headerPart.owner?.isHeader ?? false
            icon: headerPart.shown ? headerPart.owner.icon : ""
            iconFamily: headerPart.owner?.iconFamily ?? ""
            title: headerPart.shown ? headerPart.owner.title : ""
            countText: headerPart.shown ? headerPart.owner.countText : ""
            totalText: headerPart.shown ? headerPart.owner.totalText : ""
            totalColor: headerPart.owner ? headerPart.owner.toneColor : AppTheme.onSurface
            changeText: headerPart.shown ? headerPart.owner.changeText : ""
            first: headerPart.owner?.first ?? false
        }
    }

    Loader {
        id: tile
        // Made for the row's first tile, kept when it shows a header again.
        active: !row.isHeader || tile.status === Loader.Ready
        visible: !row.isHeader
        x: 16
        width: parent.width - 32
        sourceComponent: LedgerTile {
            id: tilePart
            readonly property LedgerRowDelegate owner: tilePart.parent?.parent as LedgerRowDelegate
            readonly property bool shown: tilePart.owner ? !tilePart.owner.isHeader : false
            uuid: tilePart.owner?.uuid ?? ""
            icon: tilePart.shown ? tilePart.owner.icon : ""
            iconFamily: tilePart.owner?.iconFamily ?? ""
            title: tilePart.shown ? tilePart.owner.title : ""
            subtitle: tilePart.shown ? tilePart.owner.subtitle : ""
            chipText: tilePart.shown ? tilePart.owner.chipText : ""
            chipColor: tilePart.owner ? tilePart.owner.chipColor : AppTheme.onSurface
            instalmentText: tilePart.shown ? tilePart.owner.instalmentText : ""
            amountText: tilePart.shown ? tilePart.owner.amountText : ""
            amountColor: tilePart.owner ? tilePart.owner.toneColor : AppTheme.onSurface
            mutedColor: tilePart.owner ? tilePart.owner.mutedColor : AppTheme.onSurface
            paid: tilePart.owner?.paid ?? false
            onToggled: uuid => tilePart.owner.list.figures.togglePaid(uuid)
            onOpened: uuid => tilePart.owner.list.entryOpened(uuid)
            onRemoveAsked: uuid => tilePart.owner.list.removeAsked(uuid)
        }
    }
}
