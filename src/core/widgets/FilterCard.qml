import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A collapsible card holding a list's filter controls, with the number of
// active filters and a clear button. Starts collapsed; clearing does not
// collapse it.
Rectangle {
    id: root

    property int activeCount: 0
    property real margin: 0
    property bool expanded: false
    // The tallest the card may grow; past it its filters scroll inside it,
    // so that a short window keeps room for the list under the card.
    property real maximumHeight: Infinity
    readonly property bool active: activeCount > 0
    default property alias filters: body.data

    signal clear

    implicitWidth: 360
    Layout.margins: margin
    implicitHeight: column.implicitHeight
    radius: 20
    color: AppTheme.card
    border.color: AppTheme.hairline
    border.width: 1

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Item {
            id: header
            objectName: "filterHeader"
            Layout.fillWidth: true
            implicitHeight: 52
            // Opened and closed from the keyboard as with the pointer.
            activeFocusOnTab: true
            // Heard as a button named by what it shows ("Filters, 2").
            // Not while a sheet or dialog lies over it.
            Accessible.role: Accessible.Button
            Accessible.name: shown.text
            Accessible.focusable: true
            Accessible.onPressAction: root.expanded = !root.expanded
            Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(header)
            ContentName { id: shown; target: header }
            Keys.onReturnPressed: root.expanded = !root.expanded
            Keys.onEnterPressed: root.expanded = !root.expanded
            Keys.onSpacePressed: root.expanded = !root.expanded

            TapArea {
                onTapped: root.expanded = !root.expanded
            }
            FocusRing { anchors.margins: 1; radius: root.radius; shown: parent.activeFocus }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 8

                AppIcon {
                    objectName: "filterIcon"
                    name: "filter_list"
                    size: 20
                    color: root.active ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 45)
                }
                Text {
                    text: Localization.t("common.filters")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: Math.round(14 * AppTheme.textScale)
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                }
                StatusChip {
                    objectName: "filterCount"
                    visible: root.active
                    label: Formats.number(root.activeCount)
                    chipColor: AppTheme.primary
                }
                Item { Layout.fillWidth: true }
                TextButton {
                    objectName: "filterClear"
                    visible: root.active
                    text: Localization.t("common.filter_clear")
                    onClicked: root.clear()
                }
                AppIcon {
                    name: root.expanded ? "keyboard_arrow_up" : "keyboard_arrow_down"
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
        Flickable {
            objectName: "filterScroll"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            Layout.preferredHeight: Math.min(body.implicitHeight, Math.max(0, root.maximumHeight - 52 - 16))
            visible: root.expanded
            clip: contentHeight > height
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: body
                objectName: "filterBody"
                x: 16
                width: parent.width - 32
                spacing: 10
            }
        }
    }
}
