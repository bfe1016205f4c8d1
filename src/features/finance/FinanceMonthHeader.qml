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
        AppText {
            text: header.title
            role: AppText.Body
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        Rectangle {
            implicitWidth: count.implicitWidth + 14
            implicitHeight: count.implicitHeight + 4
            radius: height / 2
            color: AppTheme.alpha(AppTheme.primary, 12)
            AppText {
                id: count
                anchors.centerIn: parent
                text: header.countText
                role: AppText.LabelSmall
                font.weight: Font.DemiBold
                color: AppTheme.primary
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
        }
        AppText {
            text: header.sumText
            role: AppText.BodySmall
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }
}
