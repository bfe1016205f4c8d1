pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Calendar

// The month block, at most 480 wide and centred: the month switcher, the
// weekday letters and the grid of days.
Item {
    id: view
    objectName: "calendarMonthView"

    required property CalendarPresenter presenter

    readonly property real blockWidth: Math.min(480, width - 24)
    readonly property real cellSize: Math.floor((blockWidth - 6 * grid.columnSpacing) / 7)

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 16

    function pickMonth() {
        const shown = view.presenter
        Ui.pickYearMonth(view, shown.isFa, shown.month, shown.year, pair => {
            if (shown) shown.applyPickedMonth(pair)
        })
    }

    ColumnLayout {
        id: column
        width: view.blockWidth
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            IconButton {
                objectName: "calendarPrevious"
                iconName: view.presenter.previousIcon
                tip: Localization.t("calendar.previous_month")
                Accessible.name: tip
                onClicked: view.presenter.shift(-1)
            }
            AbstractButton {
                id: titleButton
                objectName: "calendarTitle"
                Layout.fillWidth: true
                implicitHeight: 44
                focusPolicy: Qt.StrongFocus
                Accessible.name: titleText.text
                KeyActivation {}
                onClicked: view.pickMonth()
                background: Rectangle {
                    radius: 12
                    color: titleButton.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
                    FocusRing { radius: parent.radius + 3; shown: titleButton.visualFocus }
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 2
                        AppText {
                            id: titleText
                            objectName: "calendarTitleText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.presenter.title
                            role: AppText.Subtitle
                            font.weight: Font.Bold
                            color: AppTheme.onSurface
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow_drop_down"
                            size: 24
                        }
                    }
                }
            }
            IconButton {
                objectName: "calendarNext"
                iconName: view.presenter.nextIcon
                tip: Localization.t("calendar.next_month")
                Accessible.name: tip
                onClicked: view.presenter.shift(1)
            }
        }

        Row {
            Layout.fillWidth: true
            spacing: grid.columnSpacing
            Repeater {
                model: view.presenter.weekdays
                AppText {
                    required property string modelData
                    width: view.cellSize
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    role: AppText.BodySmall
                    color: AppTheme.alpha(AppTheme.onSurface, 50)
                }
            }
        }

        Grid {
            id: grid
            objectName: "calendarGrid"
            Layout.fillWidth: true
            columns: 7
            columnSpacing: 4
            rowSpacing: 4
            Repeater {
                model: view.presenter.days
                CalendarDayCell {
                    width: view.cellSize
                    height: view.cellSize
                    onClicked: view.presenter.select(day)
                }
            }
        }
    }
}
