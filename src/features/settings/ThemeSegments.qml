pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// Three icon-only segments (system, light, dark); exactly one is selected,
// without a check mark. Reports selected(index) for another segment.
Rectangle {
    id: root

    property int index: 0
    readonly property var icons: ["brightness_auto", "light_mode", "dark_mode"]
    readonly property var tips: ["settings.theme_system", "settings.theme_light", "settings.theme_dark"]

    signal selected(int index)

    implicitWidth: row.implicitWidth
    implicitHeight: 36
    radius: 12
    color: "transparent"
    border.color: AppTheme.hairline
    border.width: 1
    clip: true

    Row {
        id: row
        anchors.fill: parent
        Repeater {
            model: 3
            delegate: ToolButton {
                id: segment
                required property int index
                objectName: "themeSegment" + index
                width: 44
                height: root.height
                padding: 0
                hoverEnabled: true
                ToolTip.visible: hovered || visualFocus
                focusPolicy: Qt.StrongFocus
                // Heard by its tooltip, the chosen theme checked.
                Accessible.name: Localization.t(root.tips[segment.index])
                Accessible.checkable: true
                Accessible.checked: segment.index === root.index
                Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(segment)
                KeyActivation {}
                ToolTip.text: Localization.t(root.tips[index])
                ToolTip.delay: 600
                onClicked: if (segment.index !== root.index) root.selected(segment.index)
                background: Rectangle {
                    color: segment.index === root.index ? AppTheme.secondaryContainer
                                                        : segment.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
                    FocusRing { anchors.margins: 2; radius: 8; shown: segment.visualFocus }
                }
                contentItem: AppIcon {
                    name: root.icons[segment.index]
                    size: 18
                    color: segment.index === root.index ? AppTheme.onSecondaryContainer : AppTheme.onSurfaceVariant
                }
            }
        }
    }
}
