import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One client: avatar letter, name, company, and the project count with the
// total received. A tap opens the sheet; a long press (or Delete) deletes.
ItemDelegate {
    id: root
    objectName: "client-" + uuid

    required property string uuid
    required property string name
    required property string company
    required property string avatar
    required property string detail

    signal opened
    signal deleteAsked

    padding: 14
    focusPolicy: Qt.StrongFocus
    // Not heard while a sheet lies over the list.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    onClicked: root.opened()
    onPressAndHold: root.deleteAsked()
    Keys.onDeletePressed: root.deleteAsked()
    KeyActivation {}
    Accessible.name: root.name

    background: Rectangle {
        radius: 16
        color: root.down ? AppTheme.alpha(AppTheme.onSurface, 8) : AppTheme.card
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppTheme.primary : AppTheme.hairline
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            implicitWidth: 50
            implicitHeight: 50
            radius: 12
            color: AppTheme.alpha(AppTheme.primary, 10)
            AppText {
                objectName: "clientAvatar"
                anchors.centerIn: parent
                text: root.avatar
                role: AppText.Heading
                font.weight: Font.Bold
                color: AppTheme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "clientName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.name
                role: AppText.BodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            BodyText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                visible: root.company !== ""
                text: root.company
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 60)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            BodyText {
                objectName: "clientDetail"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.detail
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 60)
                elide: Text.ElideRight
            }
        }
        AppIcon {
            name: Localization.rtl ? "chevron_left" : "chevron_right"
            size: 22
            color: AppTheme.alpha(AppTheme.onSurface, 45)
        }
    }
}
