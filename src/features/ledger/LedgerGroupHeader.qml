import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// A category's header: icon, name, count, a line, the signed total and its
// change against the month before.
Item {
    id: header
    objectName: "ledgerGroupHeader"

    property string icon
    property string iconFamily
    property string title
    property string countText
    property string totalText
    property color totalColor: AppTheme.onSurface
    property string changeText
    property bool first: false

    implicitHeight: line.implicitHeight + (first ? 6 : 16) + 6

    RowLayout {
        id: line
        x: 16
        width: parent.width - 32
        y: header.first ? 6 : 16
        spacing: 8

        AppIcon {
            name: header.icon
            font.family: header.iconFamily
            size: 18
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
        Text {
            text: header.title
            font.family: AppTheme.fontFamily
            font.pixelSize: 14 * AppTheme.textScale
            font.weight: Font.Bold
            color: AppTheme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.maximumWidth: header.width / 3
        }
        Rectangle {
            radius: 9
            implicitWidth: count.implicitWidth + 12
            implicitHeight: count.implicitHeight + 2
            color: AppTheme.alpha(AppTheme.onSurface, 8)
            Text {
                id: count
                anchors.centerIn: parent
                text: header.countText
                font.family: AppTheme.fontFamily
                font.pixelSize: 11 * AppTheme.textScale
                color: AppTheme.alpha(AppTheme.onSurface, 70)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
        }
        Text {
            objectName: "ledgerGroupTotal"
            text: header.totalText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: header.totalColor
        }
        Text {
            objectName: "ledgerGroupChange"
            visible: header.changeText !== ""
            text: header.changeText
            font.family: AppTheme.fontFamily
            font.pixelSize: 11 * AppTheme.textScale
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
    }
}
