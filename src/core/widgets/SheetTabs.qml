import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A rounded strip of equal-width tabs inside a sheet. Keeps no state: the
// owner passes index back after changed().
Rectangle {
    id: root

    property int index: 0
    property var labels: []

    signal changed(int index)

    implicitWidth: 320
    implicitHeight: 44
    radius: 14
    color: AppTheme.surfaceContainerHigh

    Rectangle {
        id: highlight
        readonly property real cellWidth: root.labels.length > 0 ? (root.width - 8) / root.labels.length : 0
        y: 4
        height: root.height - 8
        width: cellWidth
        x: 4 + (root.mirrored ? root.labels.length - 1 - root.index : root.index) * cellWidth
        visible: root.index >= 0 && root.index < root.labels.length
        radius: 11
        color: AppTheme.surface
        border.color: AppTheme.hairline
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }

    readonly property bool mirrored: Localization.rtl

    RowLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 0

        Repeater {
            model: root.labels
            delegate: Item {
                id: tab
                required property int index
                required property string modelData
                // The strip, two levels up: a delegate cannot name the view's ids.
                readonly property SheetTabs strip: parent ? parent.parent as SheetTabs : null
                readonly property bool chosen: strip !== null && index === strip.index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                activeFocusOnTab: true
                // Heard as a tab named by its label, the chosen one selected.
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.modelData
                Accessible.selected: tab.chosen
                Accessible.focusable: true
                Accessible.onPressAction: tab.strip.select(tab.index)
                Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(tab)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        tab.strip.select(tab.index)
                        event.accepted = true
                    }
                }
                FocusRing { anchors.margins: -1; radius: 12; shown: tab.activeFocus }

                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    text: tab.modelData
                    font.family: AppTheme.fontFamily
                    font.pixelSize: Math.round(13 * AppTheme.textScale)
                    font.weight: tab.chosen ? Font.Bold : Font.Medium
                    color: tab.chosen ? AppTheme.onSurface : AppTheme.alpha(AppTheme.onSurface, 55)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                TapArea {
                    onTapped: tab.strip.select(tab.index)
                }
            }
        }
    }

    // The selected tab again does nothing; another one ticks and reports.
    function select(i) {
        if (i === root.index) return
        Haptics.tick()
        root.changed(i)
    }
}
