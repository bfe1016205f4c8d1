import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support.Types

// An attached image, fitted inside, with its name and a save button. Every
// attachment is shown as an image; bytes that do not decode show a broken
// image. The dialog stays open after saving.
AppDialog {
    id: dialog

    property TicketThreadPresenter controller
    property var attachmentId
    property string name
    property alias bytes: picture.bytes

    objectName: "ticketAttachmentDialog"
    width: parent ? Math.min(680, parent.width - 48) : 680
    padding: 16

    contentItem: ColumnLayout {
        spacing: 12
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true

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
            BodyText {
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
}
