import QtQuick
import QtQuick.Controls
import Korvalt.Core

// The extended floating action button: an icon and a label on a raised pill.
Button {
    id: control

    property string iconName: "add"

    implicitHeight: 56
    leftPadding: 18
    rightPadding: 22
    hoverEnabled: true
    font.family: AppTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: 15
    font.weight: Font.DemiBold

    contentItem: Row {
        spacing: 10
        layoutDirection: control.mirrored ? Qt.RightToLeft : Qt.LeftToRight
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: 22
            color: AppTheme.onPrimaryContainer
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: AppTheme.onPrimaryContainer
        }
    }
    background: Rectangle {
        radius: 16
        color: control.down ? Qt.darker(AppTheme.primaryContainer, 1.08)
                            : control.hovered ? Qt.darker(AppTheme.primaryContainer, 1.04)
                                              : AppTheme.primaryContainer
        border.width: 1
        border.color: AppTheme.alpha(AppTheme.onSurface, 8)
    }
}
