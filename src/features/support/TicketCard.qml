import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support.Types

// One ticket of the list: the subject with the unread pill, then the status,
// the priority and the day of the last message. Tapping opens the conversation.
Rectangle {
    id: card

    property var ticketId: 0
    property string subject
    property string status
    property string statusLabel
    property string priority
    property string priorityLabel
    property string unreadText
    property string dateText

    signal tapped

    objectName: "ticketCard"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 28
    radius: 18
    color: tap.pressed ? Qt.darker(AppTheme.card, 1.04) : AppTheme.card
    border.width: 1
    border.color: AppTheme.hairline
    // Only Tab gives a card the focus (a tap does not), so the ring is the
    // keyboard's.
    activeFocusOnTab: true
    // Heard as a button named by what it shows (its subject, then its state
    // and date), and not while a sheet or dialog lies over it.
    Accessible.role: Accessible.Button
    Accessible.name: shown.text
    Accessible.focusable: true
    Accessible.onPressAction: card.tapped()
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(card)
    ContentName { id: shown; target: card }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            card.tapped()
            event.accepted = true
        }
    }

    FocusRing { radius: card.radius + 3; shown: card.activeFocus }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText {
                objectName: "ticketSubject"
                Layout.fillWidth: true
                text: card.subject
                textFormat: Text.PlainText
                role: AppText.BodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            Rectangle {
                objectName: "unreadPill"
                visible: card.unreadText !== ""
                implicitWidth: unread.implicitWidth + 16
                implicitHeight: unread.implicitHeight + 6
                radius: height / 2
                color: AppTheme.primary
                Text {
                    id: unread
                    objectName: "unreadText"
                    anchors.centerIn: parent
                    text: card.unreadText
                    font: AppTheme.labelMedium
                    color: "#ffffff"
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            StatusChip {
                objectName: "statusChip"
                label: card.statusLabel
                chipColor: SupportStyle.statusColor(card.status, AppTheme.onSurface)
            }
            StatusChip {
                objectName: "priorityChip"
                label: card.priorityLabel
                chipColor: SupportStyle.priorityColor(card.priority, AppTheme.primary, AppTheme.onSurface)
            }
            Item { Layout.fillWidth: true }
            BodyText {
                objectName: "ticketDate"
                visible: text !== ""
                text: card.dateText
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 50)
            }
        }
    }

    TapArea {
        id: tap
        onTapped: card.tapped()
    }
}
