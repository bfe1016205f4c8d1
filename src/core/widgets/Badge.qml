import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A small count bubble over the top end corner of its parent.
Rectangle {
    id: root

    property string text

    implicitWidth: Math.max(height, label.implicitWidth + 8)
    implicitHeight: 16
    radius: height / 2
    color: AppTheme.error

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: AppTheme.onError
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(10 * AppTheme.textScale)
        font.weight: Font.Bold
    }
}
