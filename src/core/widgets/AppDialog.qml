import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The base of the app's centred dialogs: modal over the window's overlay with
// a scrim, registered while open, focus inside while shown and back on its
// opener afterwards, Escape and a tap outside dismiss it, Enter presses the
// focused button or else defaultButton. Closing hands `reply` to finished().
Dialog {
    id: dialog

    // Set by the openers that create it on the fly.
    property bool autoDestroy: false
    property var reply
    // Pressed by Enter when no button has the focus.
    property Item defaultButton: null
    // Whatever had the focus before the dialog opened.
    property Item opener: null

    signal finished(var result)

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: AppTheme.alpha("#000000", 40) }

    background: Rectangle {
        radius: 20
        color: AppTheme.card
    }

    property Shortcut enterShortcut: Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.visible
        onActivated: PopupRegistry.pressFocusedOr(dialog.contentItem.parent, dialog.defaultButton)
    }

    onAboutToShow: opener = PopupRegistry.takeFocusFrom(parent, dialog)
    // Registered once shown in full: callers that wait for it may click at once.
    onOpened: PopupRegistry.opened(dialog, contentItem.parent)
    onClosed: finish()

    function answer(value) {
        dialog.reply = value
        dialog.close()
    }
    function finish() {
        PopupRegistry.closed(dialog)
        PopupRegistry.giveFocusBack(opener, dialog)
        dialog.finished(dialog.reply)
        if (dialog.autoDestroy) dialog.destroy(1000)
    }
}
