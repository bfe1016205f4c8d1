import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The filled button: at least 64 × 50, rounded 14, 15 bold. busy swaps the
// label for a small spinner; callers also disable it while busy.
Button {
    id: control
    // Heard by its text (or what it shows instead), and not while a sheet or
    // dialog lies over it.
    Accessible.name: control.text !== "" ? control.text : shown.text
    ContentName { id: shown; target: control }
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(control)

    property color fillColor: AppTheme.primary
    property color textColor: AppTheme.onPrimary
    property string iconName
    // For arrows that point the way the text runs (send, next).
    property bool mirrorIcon: false
    property bool busy: false

    font.family: AppTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: Math.round(15 * AppTheme.textScale)
    font.weight: Font.Bold
    leftPadding: 22
    rightPadding: 22
    topInset: 0
    bottomInset: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            control.clicked()
            event.accepted = true
        }
    }

    contentItem: Item {
        id: holder
        // The label's full width, not what it was given.
        implicitWidth: (mark.visible ? mark.width + row.spacing : 0) + label.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            // A Row under layout mirroring turns itself round; only a right-to-left
            // locale without it needs the explicit order.
            layoutDirection: control.mirrored && !control.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight
            AppIcon {
                id: mark
                visible: control.iconName !== ""
                name: control.iconName || "circle"
                size: 20
                color: label.color
                anchors.verticalCenter: parent.verticalCenter
                rotation: control.mirrorIcon && control.mirrored ? 180 : 0
            }
            Text {
                id: label
                // Narrower than its label (Turkish in the smallest window) the label
                // shrinks a little, then ends in an ellipsis.
                width: Math.max(0, Math.min(implicitWidth, holder.width - (mark.visible ? mark.width + row.spacing : 0)))
                text: control.text
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(12 * AppTheme.textScale)
                font: control.font
                color: control.enabled ? control.textColor : AppTheme.alpha(AppTheme.onSurface, 38)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            width: 22
            height: 22
        }
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 50
        radius: 14
        color: !control.enabled ? AppTheme.alpha(AppTheme.onSurface, 12) : control.fillColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.textColor
            opacity: control.down ? 0.14 : control.hovered ? 0.08 : 0
        }
        FocusRing { radius: parent.radius + 3; shown: control.visualFocus }
    }
}
