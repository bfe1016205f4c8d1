import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// A row of connected choices, one selected; hairline borders, rounded 14.
// Reports selected(index) for another segment; the owner sets index.
Rectangle {
    id: root

    property var labels: []
    property var icons: []
    property int index: 0
    // A check mark on the chosen segment (in place of its icon).
    property bool showCheck: true

    signal selected(int index)

    implicitWidth: row.implicitWidth
    implicitHeight: 44
    radius: 14
    color: "transparent"
    border.color: AppTheme.hairline
    border.width: 1
    clip: true

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: root.labels
            delegate: Rectangle {
                id: segment
                required property int index
                required property string modelData
                readonly property bool chosen: index === root.index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: content.implicitWidth + 28
                color: chosen ? AppTheme.secondaryContainer
                              : tap.pressed ? AppTheme.alpha(AppTheme.onSurface, 8) : "transparent"
                radius: 0
                activeFocusOnTab: true
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        if (segment.index !== root.index) root.selected(segment.index)
                        event.accepted = true
                    }
                }
                FocusRing { anchors.margins: 2; radius: 8; shown: segment.activeFocus }

                Rectangle {
                    visible: segment.index > 0
                    width: 1
                    height: parent.height
                    color: AppTheme.hairline
                    x: root.LayoutMirroring.enabled ? parent.width - 1 : 0
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon {
                        readonly property bool checked: segment.chosen && root.showCheck
                        visible: checked || (root.icons[segment.index] || "") !== ""
                        name: checked ? "check" : (root.icons[segment.index] || "circle")
                        size: 18
                        color: segment.chosen ? AppTheme.onSecondaryContainer : AppTheme.onSurfaceVariant
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: segment.modelData
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: segment.chosen ? AppTheme.onSecondaryContainer : AppTheme.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                TapHandler {
                    gesturePolicy: TapHandler.WithinBounds
                    id: tap
                    onTapped: if (segment.index !== root.index) root.selected(segment.index)
                }
            }
        }
    }
}
