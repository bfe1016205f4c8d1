import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// Tab 3, until the finance screen arrives. It already answers sub-tab
// requests (0 invoices .. 4 ledger) and clears them.
Item {
    id: root
    objectName: "financeScreen"
    property int subTab: 0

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
        title: Localization.t("nav.finance")
        iconName: "account_balance_wallet"
    }
}
