import QtQuick
import QtQuick.Controls
import Korvalt.Core

// The window's toast layer: the app's toast and the toolkit snack bar, drawn
// above every sheet and dialog. The root window holds one.
Item {
    id: layer

    // Lift above the on-screen keyboard, or the shell's bottom chrome, or the
    // bottom safe area: whichever is higher.
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000

    Component.onCompleted: SnackHost.attachLayer(layer)

    SnackPopup {
        objectName: "appToast"
        liftBy: Math.max(layer.keyboardHeight, SnackHost.aboveChrome && SnackHost.chromeHeight > 0 ? SnackHost.chromeHeight : 0)
        shown: SnackHost.shown
        toastId: SnackHost.toastId
        message: SnackHost.message
        hasAction: SnackHost.hasAction
        actionLabel: SnackHost.actionLabel
        onActionClicked: SnackHost.activateAction(toastId)
    }

    SnackPopup {
        objectName: "toolkitSnackBar"
        liftBy: layer.keyboardHeight
        shown: ToolkitSnackBar.shown && !SnackHost.shown
        toastId: ToolkitSnackBar.messageId
        message: ToolkitSnackBar.message
    }
}
