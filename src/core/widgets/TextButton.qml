import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Korvalt.Core
import Korvalt.Kit.Types

// A text-only button: 14, weight 600, in the primary colour.
Button {
    id: control
    // Heard by its text (or what it shows instead), and not while a sheet or
    // dialog lies over it.
    Accessible.name: control.text !== "" ? control.text : shown.text
    ContentName { id: shown; target: control }
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(control)

    property color textColor: AppTheme.primary
    property string iconName

    flat: true
    font.family: AppTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: Math.round(14 * AppTheme.textScale)
    font.weight: Font.DemiBold
    Material.foreground: textColor
    topInset: 4
    bottomInset: 4
    leftPadding: 12
    rightPadding: 12
    focusPolicy: Qt.StrongFocus
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            control.clicked()
            event.accepted = true
        }
    }

    contentItem: Row {
        spacing: 6
        // A Row under layout mirroring turns itself round; only a right-to-left
        // locale without it needs the explicit order.
        layoutDirection: control.mirrored && !control.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight
        AppIcon {
            visible: control.iconName !== ""
            name: control.iconName || "circle"
            size: 18
            color: control.enabled ? control.textColor : AppTheme.alpha(AppTheme.onSurface, 38)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            color: control.enabled ? control.textColor : AppTheme.alpha(AppTheme.onSurface, 38)
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        implicitHeight: 40
        implicitWidth: 48
        radius: 12
        color: control.down ? AppTheme.alpha(control.textColor, 16)
                            : control.hovered ? AppTheme.alpha(control.textColor, 8) : "transparent"
        FocusRing { radius: parent.radius + 3; shown: control.visualFocus }
    }
}
