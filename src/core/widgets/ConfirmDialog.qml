import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core

// A yes/no question without a title. Closing any other way than the
// confirming button answers false.
Dialog {
    id: dialog

    property string message
    property string actionLabel: Localization.t("common.done")
    property bool destructive: false
    // Set by the openers that create it on the fly.
    property bool autoDestroy: false
    property var reply: false

    signal finished(var result)

    parent: Overlay.overlay
    modal: true
    dim: true
    anchors.centerIn: parent
    width: parent ? Math.min(420, parent.width - 48) : 420
    padding: 24
    topPadding: 24
    bottomPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: AppTheme.alpha("#000000", 40) }

    background: Rectangle {
        radius: 20
        color: AppTheme.card
    }

    contentItem: Text {
        objectName: "confirmMessage"
        text: dialog.message
        font: AppTheme.bodyLarge
        color: AppTheme.onSurface
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: 15 * AppTheme.bodyLineHeight
        horizontalAlignment: Text.AlignLeft
    }

    footer: DialogButtons {
        TextButton {
            objectName: "confirmCancel"
            text: Localization.t("common.cancel")
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "confirmAccept"
            text: dialog.actionLabel
            fillColor: dialog.destructive ? AppTheme.error : AppTheme.primary
            textColor: dialog.destructive ? AppTheme.onError : AppTheme.onPrimary
            onClicked: dialog.answer(true)
        }
    }

    onOpened: PopupRegistry.opened(dialog, contentItem.parent)
    onClosed: finish()

    function answer(value) {
        dialog.reply = value
        dialog.close()
    }
    function finish() {
        PopupRegistry.closed(dialog)
        dialog.finished(dialog.reply === true)
        if (dialog.autoDestroy) dialog.destroy(1000)
    }
}
