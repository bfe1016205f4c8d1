import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A rounded cell of a month or year grid; the highlighted one is filled.
CardButton {
    id: control

    property bool highlighted: false
    // Where a grid moves its own key cursor the ring follows that, not Tab.
    property bool ringShown: control.visualFocus

    implicitWidth: 88
    implicitHeight: 44
    hoverEnabled: true
    font.family: AppTheme.fontFamily
    font.pixelSize: Math.round(14 * AppTheme.textScale)
    Accessible.name: control.text
    Accessible.selected: control.highlighted

    contentItem: Text {
        text: control.text
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: control.highlighted ? Font.Bold : Font.Normal
        color: control.highlighted ? AppTheme.onPrimary : AppTheme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 12
        color: control.highlighted ? AppTheme.primary
             : control.down ? AppTheme.alpha(AppTheme.onSurface, 12)
             : control.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
        FocusRing { radius: 15; shown: control.ringShown }
    }
}
