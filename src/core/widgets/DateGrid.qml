import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The weekday letters and the day cells of one month of a DatePickerModel.
// It takes the focus when its picker opens, on the cell of the keyed day (the
// chosen one, else today, else the 1st), which is its one Tab stop: a screen
// reader hears each day the keys land on by its date. The arrows, Page
// Up/Down, Home and End move the chosen day, Return or Enter choose it
// (chosen()).
FocusScope {
    id: root

    property DatePickerModel model: DatePickerModel {}
    // A day cell's height: a seventh of the width, at most 46.
    readonly property real cellHeight: Math.min(days.width / 7, 46)

    signal dayClicked(int day)
    signal chosen()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true
    Accessible.role: Accessible.Table
    Accessible.name: root.model.title

    Keys.onPressed: event => event.accepted = root.model.moveByKey(event.key, root.LayoutMirroring.enabled)
    Keys.onReturnPressed: root.chosen()
    Keys.onEnterPressed: root.chosen()

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: root.model.weekdays
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: modelData
                    font.family: AppTheme.fontFamily
                    font.pixelSize: Math.round(13 * AppTheme.textScale)
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }

        // Room for six weeks whatever the month has, so that the picker keeps its
        // height and its month arrows stay under the pointer from month to month.
        Grid {
            id: days
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * root.cellHeight
            columns: 7
            Repeater {
                model: root.model.cells
                delegate: Item {
                    id: cell
                    required property var modelData
                    // The grid, three levels up: a delegate cannot name the view's ids.
                    readonly property DateGrid grid: parent && parent.parent ? parent.parent.parent as DateGrid : null
                    readonly property bool isDay: modelData.day > 0
                    readonly property bool selected: isDay && grid !== null && modelData.day === grid.model.selectedDay
                    // The keys' day holds the grid's focus and is its Tab stop.
                    readonly property bool keyed: isDay && grid !== null && modelData.day === grid.model.keyedDay
                    width: parent ? parent.width / 7 : 0
                    height: grid ? grid.cellHeight : 0
                    focus: cell.keyed
                    activeFocusOnTab: cell.keyed
                    Accessible.role: Accessible.Button
                    Accessible.name: cell.modelData.name || ""
                    Accessible.ignored: !cell.isDay
                    Accessible.selected: cell.selected
                    Accessible.focusable: cell.keyed

                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, parent.height) - 4
                        height: width
                        radius: width / 2
                        visible: cell.isDay && (cell.selected || cell.modelData.today || hover.hovered || cell.activeFocus)
                        color: cell.selected ? AppTheme.primary
                                                       : hover.hovered ? AppTheme.alpha(AppTheme.onSurface, 8) : "transparent"
                        border.width: cell.modelData.today && !cell.selected ? 1.5 : 0
                        border.color: AppTheme.primary
                        FocusRing {
                            radius: width / 2
                            shown: cell.activeFocus
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: cell.isDay
                        text: cell.modelData.text || ""
                        font.family: AppTheme.fontFamily
                        font.pixelSize: Math.round(14 * AppTheme.textScale)
                        font.weight: cell.selected || cell.modelData.today ? Font.Bold : Font.Normal
                        color: !cell.modelData.enabled ? AppTheme.alpha(AppTheme.onSurface, 30)
                             : cell.selected ? AppTheme.onPrimary
                             : cell.modelData.today ? AppTheme.primary : AppTheme.onSurface
                    }
                    HoverHandler {
                        id: hover
                        enabled: cell.isDay && cell.modelData.enabled === true
                    }
                    // A tap handler that only watches a press passes it on to the
                    // handlers under the picker; the tap stays here.
                    TapArea {
                        active: cell.isDay && cell.modelData.enabled === true
                        onTapped: cell.grid.dayClicked(cell.modelData.day)
                    }
                }
            }
        }
    }
}
