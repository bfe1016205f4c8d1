import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The placeholder of an empty or filtered-out list: an icon tile, a title,
// an optional subtitle and always an action button.
Item {
    id: root

    property string icon: "inbox"
    property string title
    property string subtitle
    property string actionLabel
    property string actionIcon: "add"

    signal action

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 48)
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: 22
            color: AppTheme.alpha(AppTheme.primary, 10)
            AppIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 34
                color: AppTheme.primary
            }
        }
        Text {
            objectName: "emptyTitle"
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: root.title
            font: AppTheme.titleMedium
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        BodyText {
            objectName: "emptySubtitle"
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            Layout.alignment: Qt.AlignHCenter
            visible: root.subtitle !== ""
            text: root.subtitle
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            objectName: "emptyAction"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            text: root.actionLabel
            iconName: root.actionIcon
            onClicked: root.action()
        }
    }
}
