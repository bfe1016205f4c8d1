import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// Chooses a month of a year: a month grid, or a year grid behind the year
// title. Closes with [year, month], or nothing on cancel.
AppDialog {
    id: dialog

    property bool jalali: false
    property int year: 2025
    property int month: 1

    padding: 16
    topPadding: 8

    YearMonthModel {
        id: picker
        jalali: dialog.jalali
        givenMonth: dialog.month
        givenYear: dialog.year
    }

    header: RowLayout {
        spacing: 4
        IconButton {
            objectName: "yearBack"
            Layout.leftMargin: 12
            Layout.topMargin: 12
            iconName: dialog.mirrored ? "chevron_right" : "chevron_left"
            enabled: picker.canStepBack
            onClicked: picker.stepYear(-1)
        }
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: 40
            Row {
                anchors.centerIn: parent
                spacing: 4
                Text {
                    objectName: "yearTitle"
                    text: picker.yearTitle
                    font: AppTheme.titleLarge
                    color: AppTheme.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppIcon {
                    name: picker.yearGridOpen ? "arrow_drop_up" : "arrow_drop_down"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            TapHandler {
                gesturePolicy: TapHandler.WithinBounds
                onTapped: picker.toggleYearGrid()
            }
        }
        IconButton {
            objectName: "yearForward"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            iconName: dialog.mirrored ? "chevron_left" : "chevron_right"
            enabled: picker.canStepForward
            onClicked: picker.stepYear(1)
        }
    }

    contentItem: Item {
        implicitWidth: 300
        implicitHeight: 216

        MonthGrid {
            objectName: "monthGrid"
            anchors.fill: parent
            visible: !picker.yearGridOpen
            columns: 3
            rowSpacing: 6
            columnSpacing: 6
            onChosen: month => dialog.answer([picker.year, month])
            Repeater {
                model: picker.months
                delegate: ChoiceCell {
                    id: monthCell
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: modelData.name
                    highlighted: modelData.highlighted
                    onClicked: (monthCell.parent as MonthGrid).chosen(monthCell.modelData.month)
                }
            }
        }

        YearGrid {
            id: yearGrid
            objectName: "yearGrid"
            property bool positioned: false
            anchors.fill: parent
            visible: picker.yearGridOpen
            clip: true
            cellWidth: width / 4
            cellHeight: 48
            model: picker.years
            boundsBehavior: Flickable.StopAtBounds
            onVisibleChanged: if (visible && !positioned) positionAt(picker.yearRow)
            onChosen: year => picker.chooseYear(year)
            delegate: Item {
                id: yearCell
                required property var modelData
                readonly property YearGrid grid: GridView.view as YearGrid
                width: grid ? grid.cellWidth : 0
                height: grid ? grid.cellHeight : 0
                ChoiceCell {
                    anchors.fill: parent
                    anchors.margins: 3
                    text: yearCell.modelData.text
                    highlighted: yearCell.modelData.highlighted
                    onClicked: yearCell.grid.chosen(yearCell.modelData.year)
                }
            }
            function positionAt(row) {
                contentY = Math.max(0, Math.min(row * cellHeight, contentHeight - height))
                positioned = true
            }
        }
    }

    footer: DialogButtons {
        TextButton {
            objectName: "yearMonthCancel"
            text: Localization.t("common.cancel")
            onClicked: dialog.close()
        }
    }

    // The grids tell the dialog which cell was chosen: their cells reach them
    // through the grid, not through the dialog.
    component MonthGrid: GridLayout {
        signal chosen(int month)
    }
    component YearGrid: GridView {
        signal chosen(int year)
    }
}
