import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// One list tab: the shared search above a list of finished rows (filter bar,
// totals or empty state, month headers, records), picked by the row's kind.
Item {
    id: view

    property alias tab: listState.tab
    property FinanceScreenPresenter screen

    FinanceListPresenter { id: listState }
    ReportToasts { source: listState }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchField {
            objectName: "financeSearch"
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            value: listState.query
            hint: listState.searchHint
            onChanged: text => listState.setQuery(text)
        }

        ListView {
            id: list
            objectName: "financeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: listState.rows
            // Room under the last row, so the add button covers none.
            footer: Item { width: 1; height: 96 }
            reuseItems: true
            delegate: Loader {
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

                width: ListView.view.width
                sourceComponent: kind === "invoice" ? invoiceRow
                               : kind === "income" ? incomeRow
                               : kind === "expense" ? expenseRow
                               : kind === "header" ? headerRow
                               : kind === "totals" ? totalsRow
                               : kind === "empty" ? emptyRow : filterRow
            }
        }
    }

    Component {
        id: filterRow
        Item {
            implicitHeight: bar.implicitHeight + 12
            FinanceFilterBar {
                id: bar
                x: 16
                width: parent.width - 32
                expanded: listState.filterExpanded
                onExpandedChanged: listState.filterExpanded = expanded
            }
        }
    }
    Component {
        id: totalsRow
        Item {
            implicitHeight: totals.implicitHeight + (view.tab === FinanceTab.Incomes ? 0 : 12)
            FinanceTotalsBar {
                id: totals
                x: 16
                width: parent.width - 32
                items: parent.parent.items
                onExportChosen: format => listState.exportAs(format)
            }
        }
    }
    Component {
        id: emptyRow
        Item {
            implicitHeight: empty.implicitHeight + 40
            EmptyState {
                id: empty
                objectName: "financeEmpty"
                y: 40
                width: parent.width
                icon: parent.parent.icon
                title: parent.parent.title
                subtitle: parent.parent.subtitle
                actionLabel: parent.parent.actionLabel
                onAction: view.screen.addFor(view.tab)
            }
        }
    }
    Component {
        id: headerRow
        FinanceMonthHeader {
            title: parent.title
            countText: parent.countText
            sumText: parent.amountText
            isFirst: parent.isFirst
        }
    }
    Component {
        id: invoiceRow
        Item {
            implicitHeight: card.implicitHeight + 10
            FinanceInvoiceCard {
                id: card
                x: 16
                width: parent.width - 32
                number: parent.parent.title
                subtitle: parent.parent.subtitle
                amountText: parent.parent.amountText
                receivedText: parent.parent.receivedText
                remainingText: parent.parent.remainingText
                remainingColor: parent.parent.remainingColor
                statusLabel: parent.parent.statusLabel
                statusColor: parent.parent.statusColor
                onOpened: FinanceSheets.openInvoiceForm(view, {invoice: parent.parent.uuid})
                onDeleteAsked: {
                    const uuid = parent.parent.uuid
                    Ui.confirmDelete(view, "", yes => { if (yes) listState.deleteInvoice(uuid) })
                }
            }
        }
    }
    Component {
        id: incomeRow
        Item {
            implicitHeight: tile.implicitHeight + 8
            IncomeListTile {
                id: tile
                x: 16
                width: parent.width - 32
                record: parent.parent.uuid
            }
        }
    }
    Component {
        id: expenseRow
        Item {
            implicitHeight: tile.implicitHeight + 8
            ExpenseListTile {
                id: tile
                x: 16
                width: parent.width - 32
                record: parent.parent.uuid
            }
        }
    }
}
