import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The extended floating action button: a white icon and label on primary,
// rounded 14. Round, it is the icon alone in a circle of 44 inside 56 × 56,
// with the label kept for screen readers.
Button {
    id: control

    property string iconName: "add"
    property bool round: false

    implicitHeight: 56
    implicitWidth: round ? 56 : Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                         implicitContentWidth + leftPadding + rightPadding)
    leftPadding: round ? 15 : 18
    rightPadding: round ? 15 : 22
    leftInset: round ? 6 : 0
    rightInset: round ? 6 : 0
    hoverEnabled: true
    font.family: AppTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: Math.round(15 * AppTheme.textScale)
    font.weight: Font.DemiBold
    focusPolicy: Qt.StrongFocus
    // Heard by its label, round or not, and not while a sheet or dialog lies
    // over it.
    Accessible.name: control.text
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(control)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            control.clicked()
            event.accepted = true
        }
    }

    contentItem: Row {
        spacing: 10
        // A Row under layout mirroring turns itself round; only a right-to-left
        // locale without it needs the explicit order.
        layoutDirection: control.mirrored && !control.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: control.round ? 26 : 22
            color: "#FFFFFF"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !control.round
            text: control.text
            font: control.font
            color: "#FFFFFF"
        }
    }
    background: Rectangle {
        objectName: "fabBackground"
        radius: control.round ? width / 2 : 14
        color: AppTheme.primary
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#FFFFFF"
            opacity: control.round ? 0 : control.down ? 0.14 : control.hovered ? 0.08 : 0
        }
        FocusRing { radius: parent.radius + 3; shown: control.visualFocus }
    }
}
