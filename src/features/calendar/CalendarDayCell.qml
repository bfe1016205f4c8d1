import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// One cell of the month grid: the day number on the worked-time shade, a
// dot when something is due, filled when selected and ringed when it is
// today. A blank cell before day 1 shows nothing and takes no focus.
AbstractButton {
    id: cell
    objectName: day > 0 ? "calendarDay-" + day : "calendarBlank"

    required property int day
    required property string dayText
    required property string label
    required property string description
    required property bool selected
    required property bool today
    required property real shade
    required property bool hasEvents

    enabled: day > 0
    focusPolicy: day > 0 ? Qt.StrongFocus : Qt.NoFocus
    Keys.onReturnPressed: cell.clicked()
    Keys.onEnterPressed: cell.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: cell.label
    Accessible.description: cell.description
    Accessible.selected: cell.selected
    // A blank cell before day 1 is not a day to hear.
    Accessible.ignored: cell.day <= 0

    background: Rectangle {
        objectName: "calendarDayFill"
        visible: cell.day > 0
        radius: 10
        color: cell.selected ? AppTheme.primary
                             : cell.shade > 0 ? Qt.rgba(0x1D / 255, 0xB9 / 255, 0x54 / 255, cell.shade)
                                              : "transparent"
        border.width: cell.today && !cell.selected ? 1.4 : 0
        border.color: AppTheme.primary
        FocusRing { radius: parent.radius + 3; shown: cell.visualFocus }
    }

    contentItem: Item {
        visible: cell.day > 0
        Column {
            anchors.centerIn: parent
            spacing: 3
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: cell.dayText
                role: AppText.Body
                font.weight: Font.DemiBold
                color: cell.selected ? AppTheme.onPrimary : AppTheme.onSurface
            }
            Rectangle {
                objectName: "calendarDot"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 6
                height: 6
                radius: 3
                color: cell.selected ? AppTheme.onPrimary : AppTheme.primary
                opacity: cell.hasEvents ? 1 : 0
            }
        }
    }
}
