import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The outlined button: at least 64 × 50, rounded 14, a hairline border, 15 semi-bold.
Button {
    id: control
    // Heard by its text (or what it shows instead), after the caption right
    // above it where it has one: a date button says which date it sets
    // ("Due date: 22 Nov 2026"). Not heard while a sheet or dialog lies over it.
    Accessible.name: caption.text !== "" ? Localization.t("common.field_value", {cap: caption.text, val: heardText}) : heardText
    readonly property string heardText: control.text !== "" ? control.text : shown.text
    ContentName { id: shown; target: control }
    FieldCaption { id: caption; field: control; adjacent: true }
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(control)

    property color textColor: AppTheme.primary
    property string iconName

    font.family: AppTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: Math.round(15 * AppTheme.textScale)
    font.weight: Font.DemiBold
    leftPadding: 18
    rightPadding: 18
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

    // Icon and label centred as one group, however wide the button is.
    contentItem: Item {
        id: holder
        // The label's full width, not what it was given.
        implicitWidth: (mark.visible ? mark.width + row.spacing : 0) + label.implicitWidth
        implicitHeight: row.implicitHeight
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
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
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 50
        radius: 14
        color: control.down ? AppTheme.alpha(control.textColor, 12)
                            : control.hovered ? AppTheme.alpha(control.textColor, 6) : "transparent"
        border.color: AppTheme.hairline
        border.width: 1
        FocusRing { radius: parent.radius + 3; shown: control.visualFocus }
    }
}
