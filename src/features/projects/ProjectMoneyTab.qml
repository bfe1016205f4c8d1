import QtQuick
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// The payments recorded for the project itself, newest first.
Item {
    id: root
    objectName: "projectMoneyTab"

    property string projectUuid
    required property Item page

    ProjectPaymentsModel { id: payments; projectUuid: root.projectUuid }

    function newIncome() { Routes.open("finance.income-form", root.page, {presetProjectUuid: root.projectUuid}) }

    EmptyState {
        objectName: "moneyEmpty"
        anchors.centerIn: parent
        visible: payments.count === 0
        icon: "payments"
        title: Localization.t("finance.empty_incomes")
        actionLabel: Localization.t("finance.income_new")
        onAction: root.newIncome()
    }

    ListView {
        id: list
        // The highlight, never drawn, follows the current row at once: moving or
        // growing to its width at 400 px/s it kept the window drawing for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        objectName: "projectPaymentList"
        anchors.fill: parent
        anchors.margins: 16
        visible: payments.count > 0
        clip: true
        spacing: 8
        model: payments
        footer: Item { width: 1; height: 88 }
        delegate: IncomeListTile {
            objectName: "payment-" + record
            width: ListView.view ? ListView.view.width : 0
        }
    }

    AddFab {
        objectName: "moneyFab"
        margin: 20
        iconName: "add"
        text: Localization.t("finance.income_new")
        onClicked: root.newIncome()
    }
}
