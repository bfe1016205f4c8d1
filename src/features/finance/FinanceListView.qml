import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// One list tab: the shared search above a list of finished rows (filter bar,
// totals or empty state, month headers, records); each FinanceListRow picks
// its part by the row's kind.
Item {
    id: view

    property alias tab: listState.tab
    property FinanceScreenPresenter screen

    // Out of sight, its rows wait to be rebuilt until it shows.
    FinanceListPresenter { id: listState; shown: view.visible }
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

        FinanceRowList {
            id: list
            objectName: "financeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: listState.rows
            // Room under the last row, so the add button covers none.
            footer: Item { width: 1; height: 96 }
            reuseItems: true
            presenter: listState
            screen: view.screen
            tab: view.tab
            delegate: FinanceListRow {}
        }
    }
}
