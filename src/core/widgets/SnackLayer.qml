import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// The window's toast layer: the app's toast and the toolkit snack bar, drawn
// above every sheet and dialog. The root window holds one.
Item {
    id: layer

    // Lift above the on-screen keyboard, or the shell's bottom chrome, or the
    // bottom safe area: whichever is higher.
    readonly property real keyboardHeight: InputPanel.height

    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    // It only measures: the toasts draw on the overlay themselves. Shown, this empty
    // window-wide item would be the topmost item under every wheel turn, and
    // the overlay drops a turn aimed outside an open modal sheet.
    visible: false

    // Measured when a toast shows: the span beside the rail and the lift over
    // a page's bottom bar.
    property bool inArea: false
    property real measuredX: 0
    property real measuredWidth: 0
    readonly property real areaX: inArea ? measuredX : 0
    readonly property real areaWidth: inArea ? measuredWidth : width
    property real barLift: 0

    function shownHere(item) {
        return item && item.visible && item.Window.window === layer.Window.window
    }
    function place() {
        const area = SnackPlacement.contentArea
        inArea = shownHere(area)
        if (inArea) {
            measuredX = area.mapToItem(layer, 0, 0).x
            measuredWidth = area.width
        }
        let lift = 0
        for (const bar of SnackPlacement.bottomBars) {
            if (!shownHere(bar)) continue
            lift = Math.max(lift, layer.height - bar.mapToItem(layer, 0, 0).y)
        }
        barLift = lift
    }

    Component.onCompleted: SnackHost.attachLayer(layer)
    Connections {
        target: SnackHost
        function onCurrentChanged() { if (SnackHost.shown) layer.place() }
    }
    Connections {
        target: ToolkitSnackBar
        function onCurrentChanged() { if (ToolkitSnackBar.shown) layer.place() }
    }

    SnackToast {
        objectName: "appToast"
        areaX: layer.areaX
        areaWidth: layer.areaWidth
        liftBy: Math.max(layer.keyboardHeight, layer.barLift, SnackHost.aboveChrome && SnackHost.chromeHeight > 0 ? SnackHost.chromeHeight : 0)
        shown: SnackHost.shown
        toastId: SnackHost.toastId
        message: SnackHost.message
        hasAction: SnackHost.hasAction
        actionLabel: SnackHost.actionLabel
        onActionClicked: SnackHost.activateAction(toastId)
    }

    SnackToast {
        objectName: "toolkitSnackBar"
        areaX: layer.areaX
        areaWidth: layer.areaWidth
        liftBy: Math.max(layer.keyboardHeight, layer.barLift)
        shown: ToolkitSnackBar.shown && !SnackHost.shown
        toastId: ToolkitSnackBar.messageId
        message: ToolkitSnackBar.message
    }
}
