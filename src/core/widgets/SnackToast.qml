import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// One floating message near the bottom of the window, above every sheet and
// dialog. Without a button it is only drawn on the window's overlay and takes
// no input, over a page or a sheet alike: a press on it reaches whatever lies
// below (the page, a sheet's row, the scrim beside a sheet). With a button it
// is a popup of its own that takes every press on its face, and only those:
// the sheet below stays open.
Item {
    id: toast

    property bool shown: false
    property int toastId: 0
    property string message
    property bool hasAction: false
    property string actionLabel
    property real liftBy: 0
    // The span to float in (the window, or the content beside the rail).
    property real areaX: 0
    property real areaWidth: overlay ? overlay.width : 0
    property real fade: 1
    property real slide: 0

    signal actionClicked

    readonly property Item overlay: Overlay.overlay
    // As wide as the page body at most and centred on it, as the lists are.
    readonly property real faceX: areaX + PageFrameMetrics.frameInset(areaWidth) + 12
    readonly property real faceWidth: Math.max(0, PageFrameMetrics.frameWidth(areaWidth) - 24)
    function faceY(faceHeight) { return overlay ? overlay.height - faceHeight - 12 - liftBy : 0 }

    onShownChanged: if (shown) entrance.restart()
    onToastIdChanged: if (shown) entrance.restart()

    ParallelAnimation {
        id: entrance
        NumberAnimation { target: toast; property: "fade"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: toast; property: "slide"; from: 16; to: 0; duration: 220; easing.type: Easing.OutCubic }
    }

    Face {
        id: plain
        message: toast.message
        fade: toast.fade
        slide: toast.slide
        parent: toast.overlay
        visible: toast.shown && !toast.hasAction
        // Disabled, no item of it takes part in a press: its text would,
        // as a Text takes the left button for links, and the overlay hands a
        // press on anything outside an open sheet to that sheet's scrim,
        // which keeps it from the sheet's row beneath.
        enabled: false
        z: 1000
        x: toast.faceX
        width: toast.faceWidth
        height: implicitHeight
        // The implicit height: a face that wraps again must not move it.
        y: toast.faceY(implicitHeight)
    }

    Popup {
        id: popup
        parent: toast.overlay
        visible: toast.shown && toast.hasAction
        modal: false
        dim: false
        focus: false
        closePolicy: Popup.NoAutoClose
        z: 1000
        x: toast.faceX
        width: toast.faceWidth
        y: toast.faceY(implicitHeight)
        padding: 0
        enter: null
        exit: null
        background: null
        contentItem: Face {
            withAction: true
            message: toast.message
            actionLabel: toast.actionLabel
            fade: toast.fade
            slide: toast.slide
            onActionClicked: toast.actionClicked()
        }
    }

    component Face: Item {
        id: face
        property bool withAction: false
        property string message
        property string actionLabel
        property real fade: 1
        property real slide: 0

        signal actionClicked

        objectName: "snackToast"
        implicitHeight: row.implicitHeight
        opacity: face.fade

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: AppTheme.snackBackground
            transform: Translate { y: face.slide }
            layer.enabled: true
        }
        // A popup that is not modal takes no press itself: one on the face
        // beside the button would go on to the scrim of the sheet below and
        // close the sheet instead of leaving it and the undo in place.
        MouseArea {
            anchors.fill: parent
            enabled: face.withAction
            acceptedButtons: Qt.AllButtons
            transform: Translate { y: face.slide }
        }

        RowLayout {
            id: row
            width: parent.width
            spacing: 8
            transform: Translate { y: face.slide }
            LayoutMirroring.enabled: Localization.rtl
            LayoutMirroring.childrenInherit: true

            Text {
                objectName: "snackMessage"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: face.withAction ? 0 : 16
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                text: face.message
                color: AppTheme.snackForeground
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(14 * AppTheme.textScale)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                lineHeight: 1.15
            }
            TextButton {
                objectName: "snackAction"
                visible: face.withAction
                Layout.rightMargin: 6
                text: face.actionLabel
                textColor: AppTheme.inversePrimary
                onClicked: face.actionClicked()
            }
        }
    }
}
