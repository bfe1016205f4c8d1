import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// An invoice in the list: number and effective status, client and date, the
// total, and what was received and is still owed. Long press deletes.
CardButton {
    id: card
    objectName: "financeInvoiceCard"

    property string number
    property string subtitle
    property string amountText
    property string receivedText
    property string remainingText
    property string remainingColor
    property string statusLabel
    property string statusColor

    signal opened
    signal deleteAsked

    hoverEnabled: true
    implicitHeight: column.implicitHeight + 28
    // Heard as the number and the total, then the status and what is owed.
    Accessible.name: card.number + Formats.listSeparator + card.amountText
    Accessible.description: card.statusLabel + Formats.listSeparator + card.subtitle
                            + Formats.listSeparator + card.remainingText
    onClicked: card.opened()
    onPressAndHold: card.deleteAsked()
    Keys.onDeletePressed: card.deleteAsked()

    background: Rectangle {
        radius: 16
        color: card.down ? AppTheme.alpha(AppTheme.onSurface, 8)
             : card.hovered ? AppTheme.alpha(AppTheme.onSurface, 4) : AppTheme.card
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? AppTheme.primary : AppTheme.hairline
    }
    contentItem: Item {
        implicitHeight: column.implicitHeight
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppText {
                    Layout.fillWidth: true
                    text: card.number
                    role: AppText.BodyLarge
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StatusChip {
                    objectName: "invoiceStatus"
                    label: card.statusLabel
                    chipColor: card.statusColor
                }
            }
            AppText {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.subtitle
                role: AppText.Caption
                color: AppTheme.alpha(AppTheme.onSurface, 50)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            AppText {
                text: card.amountText
                role: AppText.BodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            Flow {
                Layout.fillWidth: true
                spacing: 16
                AppText {
                    text: card.receivedText
                    role: AppText.Caption
                    color: "#1DB954"
                }
                AppText {
                    objectName: "invoiceRemaining"
                    text: card.remainingText
                    role: AppText.Caption
                    color: card.remainingColor
                }
            }
        }
    }
}
