import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// An attached image, fitted inside, with its name and a save button. Every
// attachment is shown as an image; bytes that do not decode show a broken
// image. The dialog stays open after saving.
Dialog {
    id: dialog

    property TicketThreadController controller
    property var attachmentId
    property string name
    property alias bytes: picture.bytes
    // Set by the openers that create it on the fly.
    property bool autoDestroy: false
    property var reply

    signal finished(var result)

    objectName: "ticketAttachmentDialog"
    parent: Overlay.overlay
    modal: true
    dim: true
    anchors.centerIn: parent
    width: parent ? Math.min(680, parent.width - 48) : 680
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: AppTheme.alpha("#000000", 40) }

    background: Rectangle {
        radius: 20
        color: AppTheme.card
    }

    contentItem: ColumnLayout {
        spacing: 12

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: dialog.parent ? Math.max(160, Math.min(520, dialog.parent.height - 200)) : 480
            BytesImage {
                id: picture
                objectName: "attachmentImage"
                anchors.fill: parent
                radius: 8
                crop: false
            }
            AppIcon {
                objectName: "brokenImageIcon"
                anchors.centerIn: parent
                visible: !picture.decoded
                name: "broken_image"
                size: 56
                color: AppTheme.alpha(AppTheme.onSurface, 40)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "attachmentName"
                Layout.fillWidth: true
                text: dialog.name
                textFormat: Text.PlainText
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            TextButton {
                objectName: "saveImageButton"
                iconName: "download"
                text: Localization.t("support.save_image")
                onClicked: dialog.controller.saveAttachment(dialog.attachmentId)
            }
        }
    }

    onOpened: PopupRegistry.opened(dialog, contentItem.parent)
    onClosed: finish()

    function finish() {
        PopupRegistry.closed(dialog)
        dialog.finished(dialog.reply)
        if (dialog.autoDestroy) dialog.destroy(1000)
    }
}
