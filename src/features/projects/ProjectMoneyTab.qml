import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// The payments recorded for the project itself, newest first.
Item {
    id: root
    objectName: "projectMoneyTab"

    property string projectUuid
    required property Item page

    ProjectPaymentsModel { id: payments; projectUuid: root.projectUuid }

    function newIncome() { FinanceSheets.showIncomeForm(root.page, {presetProjectUuid: root.projectUuid}) }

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
        objectName: "projectPaymentList"
        anchors.fill: parent
        anchors.margins: 16
        visible: payments.count > 0
        clip: true
        spacing: 8
        model: payments
        footer: Item { width: 1; height: 88 }
        delegate: ItemDelegate {
            id: tile
            required property string uuid
            required property string amountText
            required property string dateText
            required property string note
            required property bool negative
            objectName: "payment-" + uuid
            width: list.width
            focusPolicy: Qt.StrongFocus
            onClicked: FinanceSheets.showIncomeForm(root.page, {existing: uuid})
            background: Rectangle {
                radius: 12
                color: AppTheme.surfaceContainer
                FocusRing { shown: tile.visualFocus }
            }
            contentItem: RowLayout {
                spacing: 10
                AppIcon { name: "payments"; size: 22; color: tile.negative ? "#C2410C" : "#1DB954" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: tile.note !== "" ? tile.note : tile.dateText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    Text {
                        visible: tile.note !== ""
                        Layout.fillWidth: true
                        text: tile.dateText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        color: AppTheme.alpha(AppTheme.onSurface, 55)
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Text {
                    text: tile.amountText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: tile.negative ? "#C2410C" : "#1DB954"
                }
            }
        }
    }

    ExtendedFab {
        objectName: "moneyFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        iconName: "add"
        text: Localization.t("finance.income_new")
        onClicked: root.newIncome()
    }
}
