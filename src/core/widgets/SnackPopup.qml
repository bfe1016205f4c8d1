import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core

// One floating message near the bottom of the window. Without a button it
// lets clicks through to what lies below.
Popup {
    id: toast

    property bool shown: false
    property int toastId: 0
    property string message
    property bool hasAction: false
    property string actionLabel
    property real liftBy: 0
    // The span to float in (the window, or the content beside the rail).
    property real areaX: 0
    property real areaWidth: parent ? parent.width : 0
    property real slide: 0

    signal actionClicked

    parent: Overlay.overlay
    visible: shown
    enabled: hasAction
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    z: 1000
    // As wide as the page body at most and centred on it, as the lists are.
    x: areaX + PageFrameMetrics.frameInset(areaWidth) + 12
    width: Math.max(0, PageFrameMetrics.frameWidth(areaWidth) - 24)
    // The implicit height: the popup may shrink itself to fit, which must not move it.
    y: parent ? parent.height - implicitHeight - 12 - liftBy : 0
    padding: 0
    topPadding: 0
    bottomPadding: 0

    onToastIdChanged: if (shown) entrance.restart()

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "slide"; from: 16; to: 0; duration: 220; easing.type: Easing.OutCubic }
        }
    }
    exit: null

    ParallelAnimation {
        id: entrance
        NumberAnimation { target: toast; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: toast; property: "slide"; from: 16; to: 0; duration: 220; easing.type: Easing.OutCubic }
    }

    background: Rectangle {
        radius: 14
        color: AppTheme.snackBackground
        transform: Translate { y: toast.slide }
        layer.enabled: true
    }

    contentItem: RowLayout {
        spacing: 8
        transform: Translate { y: toast.slide }
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true

        Text {
            objectName: "snackMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: toast.hasAction ? 0 : 16
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            text: toast.message
            color: AppTheme.snackForeground
            font.family: AppTheme.fontFamily
            font.pixelSize: 14 * AppTheme.textScale
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            lineHeight: 1.15
        }
        TextButton {
            objectName: "snackAction"
            visible: toast.hasAction
            Layout.rightMargin: 6
            text: toast.actionLabel
            textColor: AppTheme.inversePrimary
            onClicked: toast.actionClicked()
        }
    }
}
