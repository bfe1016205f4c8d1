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
            iconFamily: header.iconFamily
            size: 18
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
        AppText {
            objectName: "ledgerGroupTitle"
            text: header.title
            role: AppText.Body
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
            AppText {
                id: count
                objectName: "ledgerGroupCount"
                anchors.centerIn: parent
                text: header.countText
                role: AppText.LabelSmall
                color: AppTheme.alpha(AppTheme.onSurface, 70)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
        }
        AppText {
            objectName: "ledgerGroupTotal"
            text: header.totalText
            role: AppText.Body
            font.weight: Font.DemiBold
            color: header.totalColor
        }
        AppText {
            objectName: "ledgerGroupChange"
            visible: header.changeText !== ""
            text: header.changeText
            role: AppText.LabelSmall
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
    }
}
