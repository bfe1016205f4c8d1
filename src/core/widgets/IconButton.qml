import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A round icon-only button with an optional tooltip.
ToolButton {
    id: control

    property string iconName: "more_vert"
    property real iconSize: 22
    property color iconColor: AppTheme.onSurfaceVariant
    property string tip
    // A screen reader hears the tip: the icon alone says nothing. Without a
    // tip, a back arrow, a menu, close, add, delete or edit icon says it.
    Accessible.name: control.tip !== "" ? control.tip : control.iconKey !== "" ? Localization.t(control.iconKey) : ""
    readonly property string iconKey: IconNames.keyFor(control.iconName)

    implicitWidth: iconSize + 22
    implicitHeight: iconSize + 22
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Not heard while a sheet or dialog lies over it.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(control)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            control.clicked()
            event.accepted = true
        }
    }
    // Not bound to the text itself: a new text must not show the shared tip
    // again with the text it held before.
    readonly property bool hasTip: tip !== ""
    // A click puts its tip away until the pointer leaves: a sheet the click
    // opens keeps the hover from ending, and the tip would float over it. A
    // click that changes what the button does shows the new tip.
    property string tipPutAway
    onClicked: tipPutAway = tip
    onHoveredChanged: if (!hovered) tipPutAway = ""
    ToolTip.visible: hasTip && hovered && tip !== tipPutAway
    ToolTip.text: tip
    ToolTip.delay: 600
    // The shared tip copies the text when it is asked to show: while it waits
    // out its delay for this button, a click that changes what the button
    // does (start becomes stop) would still open it with the old text.
    onTipChanged: if (hovered && ToolTip.toolTip.parent === control) ToolTip.toolTip.text = tip

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.iconColor : AppTheme.alpha(AppTheme.onSurface, 38)
    }
    background: Rectangle {
        radius: width / 2
        color: control.down ? AppTheme.alpha(AppTheme.onSurface, 12)
                            : control.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
        FocusRing { radius: width / 2 + 3; shown: control.visualFocus }
    }
}
