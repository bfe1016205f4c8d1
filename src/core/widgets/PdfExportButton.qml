import QtQuick
import Qt5Compat.GraphicalEffects
import Korvalt.Core
import Korvalt.Kit

// The small red pill in app bars and summary bars that starts an export.
// Set enabled: false where there is nothing to export.
Item {
    id: root

    signal pressed()

    implicitWidth: pill.width + 8
    implicitHeight: pill.height

    Item {
        id: pill
        anchors.left: parent.left
        // Dimmed as Material dims a disabled button: nothing to export.
        opacity: root.enabled ? 1 : 0.38
        width: row.implicitWidth + 24
        height: row.implicitHeight + 14

        Rectangle {
            id: shape
            anchors.fill: parent
            radius: 30
            visible: false
        }
        DropShadow {
            anchors.fill: shape
            source: shape
            horizontalOffset: 0
            verticalOffset: 3
            radius: 10
            samples: 21
            color: Qt.rgba(0xD9 / 255, 0x04 / 255, 0x29 / 255, 0.35)
        }
        LinearGradient {
            anchors.fill: shape
            source: shape
            // From the top start corner to the bottom end corner.
            start: root.LayoutMirroring.enabled ? Qt.point(width, 0) : Qt.point(0, 0)
            end: root.LayoutMirroring.enabled ? Qt.point(0, height) : Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: "#F0224A" }
                GradientStop { position: 1; color: "#A00220" }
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
                font.pixelSize: 13 // 12.5, rounded: pixel sizes are whole
                font.weight: 800
                font.letterSpacing: 0.3
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        TapHandler {
            enabled: root.enabled
            onTapped: root.pressed()
        }
    }
}
