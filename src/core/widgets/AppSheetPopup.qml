import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The modal bottom sheet that showAppSheet opens: at most 640 wide, at most
// 90 % of the window high, dismissed by a tap outside, Escape or a drag down.
// Closing hands `reply` (undefined when dismissed) to finished().
Popup {
    id: sheet

    property Component content
    property var contentProperties: ({})
    // Set by the openers that create it on the fly.
    property bool autoDestroy: false
    property var reply
    property Item body: null
    readonly property real maxHeight: parent ? parent.height * 0.9 : 0
    // 0 hidden .. 1 fully shown; the drag moves the sheet down by dragOffset.
    property real reveal: 0
    property real dragOffset: 0
    // Whatever had the focus before the sheet opened; it gets it back after.
    property Item opener: null

    signal finished(var result)

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    width: parent ? Math.min(640, parent.width) : 0
    height: Math.min(body ? body.implicitHeight : 0, maxHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * reveal + dragOffset : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The popup turns its scrim's opacity on and off as it opens and closes;
    // the fade follows the sheet's own slide in and out.
    Overlay.modal: Rectangle {
        color: AppTheme.alpha("#000000", 40)
        Behavior on opacity {
            id: fade
            NumberAnimation {
                duration: fade.targetValue > 0 ? 250 : 200
                easing.type: fade.targetValue > 0 ? Easing.OutCubic : Easing.InCubic
            }
        }
    }

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: AppTheme.card
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            color: AppTheme.card
        }
    }

    contentItem: Item {
        id: holder
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true

        // Dragging the top of the sheet down far enough dismisses it. It lies
        // under the header, so the header's buttons get their clicks first.
        Item {
            width: parent.width
            height: 56
            z: -1
            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                onActiveChanged: if (!active) sheet.endDrag()
            }
        }
    }

    Component.onCompleted: body = content ? content.createObject(holder, contentProperties) : null
    onBodyChanged: if (body) body.anchors.fill = holder
    onAboutToShow: opener = PopupRegistry.takeFocusFrom(parent, sheet)
    // Registered once shown in full: callers that wait for it may click at once.
    onOpened: PopupRegistry.opened(sheet, holder.parent)
    onClosed: finish()

    function endDrag() {
        if (dragOffset > Math.min(120, height / 3))
            close()
        dragOffset = 0
    }
    function finish() {
        PopupRegistry.closed(sheet)
        PopupRegistry.giveFocusBack(opener, sheet)
        sheet.finished(sheet.reply)
        if (sheet.autoDestroy) sheet.destroy(1000)
    }
}
