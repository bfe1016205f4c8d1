import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One file row: a thumbnail or its kind's icon, name and size, an optional
// caption, save and (when deletable) delete. A tap previews a picture and
// saves any other file.
TapRow {
    id: tile
    objectName: "attachmentTile"

    property var attachment: ({})
    property string caption
    property bool deletable: false
    signal deleteRequested()

    padding: 6
    onClicked: tileState.isImage ? preview.open() : tileState.save()
    FocusRing { anchors.margins: 1; shown: tile.visualFocus }

    AttachmentTilePresenter {
        id: tileState
        attachment: tile.attachment
        onFailed: key => Ui.showSnack(tile, tileState.toastText(key))
        onDone: key => Ui.showSnack(tile, tileState.toastText(key))
    }

    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 10
            color: tileState.isImage ? AppTheme.alpha(AppTheme.onSurface, 6) : AppTheme.alpha(AppTheme.primary, 14)
            clip: true
            BytesImage {
                anchors.fill: parent
                visible: tileState.imageLoaded
                bytes: tileState.imageBytes
                crop: true
                radius: 10
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                running: tileState.imageLoading
                visible: running
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !tileState.isImage || tileState.imageFailed
                name: tileState.imageFailed ? "broken_image" : tileState.icon
                color: tileState.imageFailed ? AppTheme.onSurfaceVariant : AppTheme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            BodyText {
                objectName: "attachmentName"
                Layout.fillWidth: true
                text: tileState.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            BodyText {
                text: tileState.sizeText
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
            }
            RowLayout {
                visible: tile.caption !== ""
                spacing: 4
                AppIcon { name: "checklist"; size: 14; color: AppTheme.onSurfaceVariant }
                BodyText {
                    Layout.fillWidth: true
                    text: tile.caption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        IconButton {
            objectName: "attachmentSave"
            enabled: !tileState.saving
            iconName: tileState.saving ? "" : "download"
            tip: Localization.t("tasks.attachment_save")
            onClicked: tileState.save()
            BusyIndicator {
                objectName: "attachmentSaving"
                anchors.centerIn: parent
                width: 20
                height: 20
                running: tileState.saving
                visible: running
            }
        }
        IconButton {
            objectName: "attachmentDelete"
            visible: tile.deletable
            iconName: "delete_outline"
            tip: Localization.t("common.delete")
            onClicked: tile.deleteRequested()
        }
    }

    // The kit's dialog: the focus goes inside while it is shown, back on the
    // tile after, and the page under it is not heard.
    AppDialog {
        id: preview
        width: parent ? parent.width * 0.9 : 400
        height: parent ? parent.height * 0.9 : 400
        padding: 12
        header: RowLayout {
            // The overlay stands outside the window's mirroring: name at the
            // start and close at the end under right to left too.
            LayoutMirroring.enabled: Localization.rtl
            LayoutMirroring.childrenInherit: true
            Text {
                objectName: "attachmentPreviewName"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                horizontalAlignment: Text.AlignLeft
                text: tileState.name
                font.family: AppTheme.fontFamily
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.onSurface
            }
            IconButton { iconName: "close"; tip: Localization.t("common.close"); onClicked: preview.close() }
        }
        contentItem: Item {
            BusyIndicator { anchors.centerIn: parent; running: tileState.imageLoading; visible: running }
            Text {
                anchors.centerIn: parent
                visible: tileState.imageFailed
                text: Localization.t("tasks.attachment_failed")
                font.family: AppTheme.fontFamily
                color: AppTheme.onSurface
            }
            Flickable {
                id: zoom
                anchors.fill: parent
                visible: tileState.imageLoaded
                clip: true
                contentWidth: Math.max(width, image.width * image.scale)
                contentHeight: Math.max(height, image.height * image.scale)
                BytesImage {
                    id: image
                    width: zoom.width
                    height: zoom.height
                    bytes: tileState.imageBytes
                    transformOrigin: Item.TopLeft
                }
                PinchHandler { target: image; minimumScale: 1; maximumScale: 6 }
                WheelHandler {
                    onWheel: event => image.scale = Math.max(1, Math.min(6, image.scale * (event.angleDelta.y > 0 ? 1.15 : 1 / 1.15)))
                }
            }
        }
    }
}
