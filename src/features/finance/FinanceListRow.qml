import QtQuick
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// One row of a finance list: its finished values and the part its kind
// loads. A part reads the row through its parent, and the tab's state
// through the row's list: a delegate cannot name the tab's ids.
Loader {
    id: row

    required property int index
    required property string kind
    required property string uuid
    required property string title
    required property string subtitle
    required property string amountText
    required property string receivedText
    required property string remainingText
    required property string remainingColor
    required property string statusLabel
    required property string statusColor
    required property string icon
    required property string countText
    required property bool isFirst
    required property var items
    required property string actionLabel

    readonly property FinanceRowList list: ListView.view as FinanceRowList
    // A row scrolled out waits in the list's pool where it last stood: hidden
    // there, no pointer, Tab or screen reader reaches it. The keyboard focus
    // it held goes to the list, so that the row handed on to another record
    // does not carry it (and the list does not jump to wherever that is).
    ListView.onPooled: {
        TabOrder.handFocusBack(row, row.list)
        visible = false
    }
    ListView.onReused: visible = true

    // Rows are reused: keep Tab going down the list as it is seen.
    onYChanged: TabOrder.byPlace(parent)

    width: row.list ? row.list.width : 0
    sourceComponent: row.list === null ? null
                   : row.kind === "invoice" ? invoicePart
                   : row.kind === "income" ? incomePart
                   : row.kind === "expense" ? expensePart
                   : row.kind === "header" ? headerPart
                   : row.kind === "totals" ? totalsPart
                   : row.kind === "empty" ? emptyPart : filterPart

    Component {
        id: filterPart
        Item {
            id: part
            readonly property FinanceListRow row: parent as FinanceListRow
            implicitHeight: bar.implicitHeight + 12
            FinanceFilterBar {
                id: bar
                x: 16
                width: parent.width - 32
                expanded: part.row.list.presenter.filterExpanded
                onExpandedChanged: part.row.list.presenter.filterExpanded = expanded
            }
        }
    }
    Component {
        id: totalsPart
        Item {
            id: part
            readonly property FinanceListRow row: parent as FinanceListRow
            implicitHeight: totals.implicitHeight + (part.row.list.tab === FinanceTab.Incomes ? 0 : 12)
            FinanceTotalsBar {
                id: totals
                x: 16
                width: parent.width - 32
                items: part.row.items
                onExportChosen: format => part.row.list.presenter.exportAs(format)
            }
        }
    }
    Component {
        id: emptyPart
        Item {
            id: part
            readonly property FinanceListRow row: parent as FinanceListRow
            implicitHeight: empty.implicitHeight + 40
            EmptyState {
                id: empty
                objectName: "financeEmpty"
                y: 40
                width: parent.width
                icon: part.row.icon
                title: part.row.title
                subtitle: part.row.subtitle
                actionLabel: part.row.actionLabel
                onAction: part.row.list.screen.addFor(part.row.list.tab)
            }
        }
    }
    Component {
        id: headerPart
        FinanceMonthHeader {
            id: header
            readonly property FinanceListRow row: parent as FinanceListRow
            title: header.row.title
            countText: header.row.countText
            sumText: header.row.amountText
            isFirst: header.row.isFirst
        }
    }
    Component {
        id: invoicePart
        Item {
            id: part
            readonly property FinanceListRow row: parent as FinanceListRow
            implicitHeight: card.implicitHeight + 10
            FinanceInvoiceCard {
                id: card
                x: 16
                width: parent.width - 32
                number: part.row.title
                subtitle: part.row.subtitle
                amountText: part.row.amountText
                receivedText: part.row.receivedText
                remainingText: part.row.remainingText
                remainingColor: part.row.remainingColor
                statusLabel: part.row.statusLabel
                statusColor: part.row.statusColor
                onOpened: FinanceSheets.openInvoiceForm(part.row.list, {invoice: part.row.uuid})
                onDeleteAsked: {
                    const list = part.row.list
                    const uuid = part.row.uuid
                    Ui.confirmDelete(list, "", yes => { if (yes) list.presenter.deleteInvoice(uuid) })
                }
            }
        }
    }
    Component {
        id: incomePart
        Item {
            id: part
            readonly property FinanceListRow row: parent as FinanceListRow
            implicitHeight: tile.implicitHeight + 8
            IncomeListTile {
                id: tile
                x: 16
                width: parent.width - 32
                record: part.row.uuid
            }
        }
    }
    Component {
        id: expensePart
        Item {
            id: part
            readonly property FinanceListRow row: parent as FinanceListRow
            implicitHeight: tile.implicitHeight + 8
            ExpenseListTile {
                id: tile
                x: 16
                width: parent.width - 32
                record: part.row.uuid
            }
        }
    }
}
