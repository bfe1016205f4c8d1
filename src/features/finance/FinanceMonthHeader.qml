import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// A Jalali month over its incomes: name and year, count, a hairline and the sum.
Item {
    id: header
    objectName: "financeMonthHeader"

    property string title
    property string countText
    property string sumText
    property bool isFirst: false

    implicitHeight: row.implicitHeight + (isFirst ? 6 : 18) + 8

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 8
        spacing: 8
        Text {
            text: header.title
            font.family: AppTheme.fontFamily
            font.pixelSize: 14 * AppTheme.textScale
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        Rectangle {
            implicitWidth: count.implicitWidth + 14
            implicitHeight: count.implicitHeight + 4
            radius: height / 2
            color: AppTheme.alpha(AppTheme.primary, 12)
            Text {
                id: count
                anchors.centerIn: parent
                text: header.countText
                font.family: AppTheme.fontFamily
                font.pixelSize: 11 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.primary
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
        }
        Text {
            text: header.sumText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13 * AppTheme.textScale
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }
}
