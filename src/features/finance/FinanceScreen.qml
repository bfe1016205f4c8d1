import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// The finance tab, until the finance screen arrives. It already answers
// sub-tab requests (FinanceTab values) and clears them.
Item {
    id: root
    objectName: "financeScreen"
    property int subTab: FinanceTab.Invoices

    function takeRequest() {
        const tab = FinanceTabRequest.take()
        if (tab >= 0) root.subTab = tab
    }
    Component.onCompleted: Qt.callLater(takeRequest)
    Connections {
        target: FinanceTabRequest
        function onRequestChanged() { root.takeRequest() }
    }

    PlaceholderBody {
        anchors.fill: parent
        visible: root.subTab !== FinanceTab.Ledger
        title: Localization.t("nav.finance")
        iconName: "account_balance_wallet"
    }
    Loader {
        anchors.fill: parent
        active: root.subTab === FinanceTab.Ledger || item !== null
        visible: root.subTab === FinanceTab.Ledger
        sourceComponent: Component { LedgerTab {} }
    }
}
