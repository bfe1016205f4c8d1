import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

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
                // The button, two levels up: a delegate cannot name the view's ids.
                readonly property SegmentedButton button: parent ? parent.parent as SegmentedButton : null
                readonly property bool chosen: button !== null && index === button.index
                readonly property string icon: button ? (button.icons[index] || "") : ""
                Layout.fillWidth: true
                Layout.fillHeight: true
                // The label's full width, not what it was given.
                Layout.preferredWidth: (mark.visible ? mark.width + content.spacing : 0) + label.implicitWidth + 28
                color: chosen ? AppTheme.secondaryContainer
                              : tap.pressed ? AppTheme.alpha(AppTheme.onSurface, 8) : "transparent"
                radius: 0
                activeFocusOnTab: true
                Accessible.role: Accessible.RadioButton
                // Heard after the caption above the control where it has one
                // ("Period: Today").
                Accessible.name: caption.text !== "" ? Localization.t("common.field_value", {cap: caption.text, val: segment.modelData})
                                                     : segment.modelData
                FieldCaption { id: caption; field: segment; adjacent: true }
                Accessible.checkable: true
                Accessible.checked: segment.chosen
                Accessible.focusable: true
                Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(segment)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        if (!segment.chosen) segment.button.selected(segment.index)
                        event.accepted = true
                    }
                }
                FocusRing { anchors.margins: 2; radius: 8; shown: segment.activeFocus }

                Rectangle {
                    visible: segment.index > 0
                    width: 1
                    height: parent.height
                    color: AppTheme.hairline
                    x: segment.button && segment.button.LayoutMirroring.enabled ? parent.width - 1 : 0
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon {
                        id: mark
                        readonly property bool checked: segment.chosen && segment.button.showCheck
                        visible: checked || segment.icon !== ""
                        name: checked ? "check" : (segment.icon || "circle")
                        size: 18
                        color: segment.chosen ? AppTheme.onSecondaryContainer : AppTheme.onSurfaceVariant
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    // Narrower than its label (French at the smallest window)
                    // the label shrinks to 11 px, then ends in an ellipsis.
                    Text {
                        id: label
                        objectName: "segmentLabel"
                        readonly property real room: segment.width - 16
                                                     - (mark.visible ? mark.width + content.spacing : 0)
                        width: Math.max(0, Math.min(implicitWidth, room))
                        text: segment.modelData
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 11
                        font.family: AppTheme.fontFamily
                        font.pixelSize: Math.round(14 * AppTheme.textScale)
                        font.weight: Font.DemiBold
                        color: segment.chosen ? AppTheme.onSecondaryContainer : AppTheme.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                TapArea {
                    id: tap
                    onTapped: if (!segment.chosen) segment.button.selected(segment.index)
                }
            }
        }
    }
}
