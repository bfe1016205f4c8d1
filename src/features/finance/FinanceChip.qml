import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// A choice or filter chip of the finance filter: selected ones are tinted
// with their colour; a ring shows keyboard focus.
CardButton {
    id: control

    property bool selected: false
    property color chipColor: AppTheme.primary
    property int tintPercent: 14

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 36
    hoverEnabled: true

    contentItem: AppText {
        id: label
        text: control.text
        role: AppText.BodySmall
        font.weight: control.selected ? Font.Bold : Font.Normal
        color: control.selected ? control.chipColor : AppTheme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 10
        color: control.selected ? AppTheme.alpha(control.chipColor, control.tintPercent)
             : control.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
        border.width: 1
        border.color: control.selected ? control.chipColor : AppTheme.hairline
    }
    // Outside the chip, so that a selected chip with the focus still tells
    // the two apart.
    FocusRing { objectName: "chipFocusRing"; radius: 13; shown: control.visualFocus }
}
