import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One note: pin, title (or the date of its last change), short date and the
// start of its body. Only an end-to-start swipe (leftwards under en,
// rightwards under fa) or a long press deletes, each after a question.
SwipeDelegate {
    id: root
    objectName: "note-" + uuid

    required property string uuid
    required property string title
    required property string preview
    required property string dateText
    required property bool pinned

    signal opened
    signal deleteAsked(bool swiped)

    padding: 0
    focusPolicy: Qt.StrongFocus
    // Not heard while a sheet lies over the list.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    swipe.left: Localization.rtl ? deleteBackground : null
    swipe.right: Localization.rtl ? null : deleteBackground
    swipe.onCompleted: root.deleteAsked(true)

    onClicked: root.opened()
    onPressAndHold: root.deleteAsked(false)
    Keys.onDeletePressed: root.deleteAsked(false)
    KeyActivation {}

    Accessible.name: root.title

    Component {
        id: deleteBackground
        Rectangle {
            width: parent.width
            height: parent.height
            radius: 16
            color: AppTheme.error
            AppIcon {
                name: "delete"
                color: AppTheme.onError
                anchors.verticalCenter: parent.verticalCenter
                x: Localization.rtl ? 20 : parent.width - width - 20
            }
        }
    }

    background: Rectangle {
        radius: 16
        color: AppTheme.card
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppTheme.primary : AppTheme.hairline
    }

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: root.preview === "" ? 14 : 0
            spacing: 8

            AppIcon {
                objectName: "notePin"
                visible: root.pinned
                name: "push_pin"
                size: 18
                color: AppTheme.primary
            }
            AppText {
                objectName: "noteTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.title
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.weight: Font.Bold
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            BodyText {
                objectName: "noteDate"
                text: root.dateText
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 50)
            }
        }
        BodyText {
            objectName: "notePreview"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            visible: root.preview !== ""
            text: root.preview
            font: AppTheme.bodyMedium
            color: AppTheme.alpha(AppTheme.onSurface, 65)
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
