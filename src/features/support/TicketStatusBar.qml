import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support.Types

// The strip over a conversation, tinted with the ticket's status colour.
Rectangle {
    id: root

    property string status
    property string text
    property string iconName: "forum"

    readonly property color statusColor: SupportStyle.statusColor(root.status, AppTheme.onSurface)

    objectName: "ticketStatusBar"
    implicitHeight: row.implicitHeight + 18
    color: AppTheme.alpha(root.statusColor, 10)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
        AppIcon {
            objectName: "statusIcon"
            name: root.iconName
            size: 16
            color: root.statusColor
        }
        AppText {
            objectName: "statusText"
            Layout.fillWidth: true
            text: root.text
            role: AppText.BodySmall
            font.weight: Font.DemiBold
            color: root.statusColor
            elide: Text.ElideRight
        }
    }
}
