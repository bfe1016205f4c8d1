import QtQuick
import QtQuick.Shapes
import Korvalt.Kit
import Korvalt.Core

// The small red pill in app bars and summary bars that starts an export.
// Set enabled: false where there is nothing to export.
Item {
    id: root

    signal pressed()

    implicitWidth: pill.width + 8
    implicitHeight: pill.height
    // Reached by Tab like every other button, and pressed with Space or Enter.
    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: Localization.t("reports.pdf_button")
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            root.pressed()
            event.accepted = true
        }
    }

    Item {
        id: pill
        objectName: "pdfPill"
        anchors.left: parent.left
        // Dimmed as Material dims a disabled button: nothing to export.
        opacity: root.enabled ? 1 : 0.38
        width: row.implicitWidth + 24
        height: row.implicitHeight + 14

        // The soft red shadow, 3 px below: stacked rings from 3.5 px inside to
        // 3.5 px outside the pill, which together fade out as a blur would.
        Repeater {
            model: 8
            delegate: Rectangle {
                required property int index
                readonly property real grow: index - 3.5
                x: -grow
                y: 3 - grow
                width: (parent ? parent.width : 0) + 2 * grow
                height: (parent ? parent.height : 0) + 2 * grow
                radius: height / 2
                color: Qt.rgba(0xD9 / 255, 0x04 / 255, 0x29 / 255, 0.0524)
            }
        }
        // The pill, its gradient from the top start corner to the bottom end
        // corner.
        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                readonly property real r: pill.height / 2
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: root.LayoutMirroring.enabled ? pill.width : 0
                    y1: 0
                    x2: root.LayoutMirroring.enabled ? 0 : pill.width
                    y2: pill.height
                    GradientStop { position: 0; color: "#F0224A" }
                    GradientStop { position: 1; color: "#A00220" }
                }
                startX: r
                startY: 0
                PathLine { x: pill.width - pill.height / 2; y: 0 }
                PathArc { x: pill.width - pill.height / 2; y: pill.height; radiusX: pill.height / 2; radiusY: pill.height / 2 }
                PathLine { x: pill.height / 2; y: pill.height }
                PathArc { x: pill.height / 2; y: 0; radiusX: pill.height / 2; radiusY: pill.height / 2 }
            }
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                name: "picture_as_pdf"
                size: 17
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: Localization.t("reports.pdf_button")
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(13 * AppTheme.textScale) // 12.5, rounded: pixel sizes are whole
                font.weight: 800
                font.letterSpacing: 0.3
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        TapArea { onTapped: if (root.enabled) root.pressed() }
        FocusRing { radius: height / 2 + 3; shown: root.activeFocus }
    }
}
