pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance.Types

// A stored invoice's payments, newest first, against the form's current
// total; an overpaid invoice offers its surplus to another one.
ColumnLayout {
    id: section

    property InvoiceFormController form: null

    signal addPayment()
    signal paymentTapped(string uuid, bool transfer)
    signal transferSurplus()

    spacing: 8

    SectionHeader {
        Layout.fillWidth: true
        title: Localization.t("finance.payments_section")
        actionLabel: Localization.t("finance.add_payment")
        onAction: section.addPayment()
    }
    OutlinedButton {
        objectName: "emptyAddPaymentButton"
        Layout.fillWidth: true
        visible: section.form && section.form.payments.count === 0
        iconName: "add"
        text: Localization.t("finance.add_payment")
        onClicked: section.addPayment()
    }
    AppCard {
        Layout.fillWidth: true
        visible: section.form && section.form.payments.count > 0
        padding: 0
        implicitHeight: paymentColumn.implicitHeight
        Column {
            id: paymentColumn
            width: parent.width
            Repeater {
                model: section.form ? section.form.payments : null
                delegate: TapRow {
                    id: line
                    required property int index
                    required property string uuid
                    required property string amountText
                    required property bool tinted
                    required property string iconName
                    required property color iconColor
                    required property string subtitle
                    required property string dateText
                    required property bool transfer
                    objectName: "paymentLine_" + index
                    width: paymentColumn.width
                    height: 60
                    onClicked: section.paymentTapped(line.uuid, line.transfer)
                    background: Rectangle {
                        color: line.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
                        border.width: line.visualFocus ? 2 : 0
                        border.color: AppTheme.primary
                        Rectangle {
                            visible: line.index > 0
                            width: parent.width
                            height: 1
                            color: AppTheme.hairline
                        }
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        AppIcon { name: line.iconName; size: 20; color: line.iconColor }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText {
                                Layout.fillWidth: true
                                text: line.amountText
                                role: AppText.Body
                                font.weight: Font.DemiBold
                                color: line.tinted ? line.iconColor : AppTheme.onSurface
                                horizontalAlignment: Text.AlignLeft
                            }
                            AppText {
                                Layout.fillWidth: true
                                text: line.subtitle
                                role: AppText.Caption
                                color: AppTheme.alpha(AppTheme.onSurface, 55)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        AppText {
                            text: line.dateText
                            role: AppText.Caption
                            color: AppTheme.alpha(AppTheme.onSurface, 50)
                        }
                    }
                }
            }
        }
    }
    AppCard {
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: 8
            Repeater {
                model: section.form ? [
                    {caption: Localization.t("finance.total"), amount: section.form.totalText, color: AppTheme.onSurface, bold: false},
                    {caption: Localization.t("projects.received"), amount: section.form.receivedText, color: "#1DB954", bold: false},
                    {caption: Localization.t("finance.remaining"), amount: section.form.remainingText, color: section.form.remainingColor, bold: true}
                ] : []
                delegate: RowLayout {
                    id: totalLine
                    required property var modelData
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        text: totalLine.modelData.caption
                        role: AppText.Body
                        font.weight: totalLine.modelData.bold ? Font.Bold : Font.Normal
                        color: AppTheme.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppText {
                        text: totalLine.modelData.amount
                        role: AppText.Body
                        font.weight: totalLine.modelData.bold ? Font.Bold : Font.Normal
                        color: totalLine.modelData.color
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "surplusCard"
        Layout.fillWidth: true
        visible: section.form && section.form.surplus > 0
        implicitHeight: surplusColumn.implicitHeight + 28
        radius: 16
        color: AppTheme.alpha("#F59E0B", 10)
        border.color: AppTheme.alpha("#F59E0B", 28)
        border.width: 1
        ColumnLayout {
            id: surplusColumn
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8
            RowLayout {
                spacing: 8
                AppIcon { name: "info"; size: 20; color: "#F59E0B" }
                AppText {
                    text: Localization.t("finance.surplus_title")
                    role: AppText.Body
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                }
            }
            AppText {
                Layout.fillWidth: true
                text: section.form ? section.form.surplusText : ""
                role: AppText.BodySmall
                color: AppTheme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            FilledButton {
                objectName: "surplusTransferButton"
                iconName: "call_split"
                text: Localization.t("finance.transfer_action")
                onClicked: section.transferSurplus()
            }
        }
    }
}
