// The menu's entries are this file's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The status chip of a task card; its menu offers the four statuses. The
// menu is made on its first opening: a long list builds many chips and
// opens few of them.
Rectangle {
    id: root
    objectName: "statusMenu"

    property int status: 0
    signal chosen(int status)

    readonly property color tone: TaskLabels.statusColor(status)

    function openMenu() {
        if (!menu) menu = menuComponent.createObject(root)
        menu.open()
    }
    function closeMenu() {
        if (menu) menu.close()
    }

    property Menu menu: null
    readonly property bool menuOpen: menu !== null && menu.visible

    implicitWidth: chipRow.implicitWidth + 16
    implicitHeight: 24
    radius: 12
    color: AppTheme.alpha(tone, 16)
    border.width: chipTap.activeFocus ? 2 : 0
    border.color: AppTheme.primary

    ToolTip.visible: chipTap.hovered
    ToolTip.text: Localization.t("tasks.change_status")

    RowLayout {
        id: chipRow
        anchors.centerIn: parent
        spacing: 2
        Text {
            text: TaskLabels.statusLabel(root.status)
            color: root.tone
            font: AppTheme.labelMedium
        }
        AppIcon { name: "arrow_drop_down"; size: 16; color: root.tone }
    }

    AbstractButton {
        id: chipTap
        objectName: "statusChip"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        // Heard by its tooltip and the status it shows ("Change status: To do").
        Accessible.name: Localization.t("common.field_value", {cap: Localization.t("tasks.change_status"),
                                                                val: TaskLabels.statusLabel(root.status)})
        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(chipTap)
        onClicked: root.openMenu()
        KeyActivation {}
    }

    Component {
        id: menuComponent
        Menu {
            objectName: "statusMenuPopup"
            y: root.height
            Repeater {
                model: TaskLabels.statusChoices()
                delegate: MenuItem {
                    id: entry
                    required property var modelData
                    objectName: "statusEntry" + modelData.value
                    Accessible.name: entry.modelData.label
                    onTriggered: root.chosen(entry.modelData.value)
                    contentItem: RowLayout {
                        spacing: 8
                        Rectangle {
                            implicitWidth: 10
                            implicitHeight: 10
                            radius: 5
                            color: entry.modelData.tone
                        }
                        BodyText {
                            Layout.fillWidth: true
                            text: entry.modelData.label
                            color: AppTheme.onSurface
                            font: AppTheme.bodyMedium
                        }
                        AppIcon {
                            visible: entry.modelData.value === root.status
                            name: "check"
                            size: 18
                            color: AppTheme.primary
                        }
                    }
                }
            }
        }
    }
}
