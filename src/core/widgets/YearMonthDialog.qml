pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// Chooses a month of a year: a month grid, or a year grid behind the year
// title. Closes with [year, month], or nothing on cancel. The grids take the
// focus as one keyboard stop, the keyed cell, which holds the focus as the
// keys move it (a screen reader hears each month or year the keys land on):
// the arrows, Home, End and Page Up/Down move it, Return or Enter choose it,
// Escape cancels.
AppDialog {
    id: dialog

    property bool jalali: false
    property int year: 2025
    property int month: 1

    padding: 16
    topPadding: 8
    // Return and Enter on the grids choose there; the dialog's own Enter
    // would find no button to press.
    enterShortcut.enabled: dialog.visible && !grids.activeFocus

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
            tip: Localization.t("common.previous_year")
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
            TapArea {
                onTapped: picker.toggleYearGrid()
            }
        }
        IconButton {
            objectName: "yearForward"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            iconName: dialog.mirrored ? "chevron_left" : "chevron_right"
            tip: Localization.t("common.next_year")
            enabled: picker.canStepForward
            onClicked: picker.stepYear(1)
        }
    }

    contentItem: FocusScope {
        id: grids
        objectName: "yearMonthGrids"
        implicitWidth: 300
        implicitHeight: 216
        focus: true
        Accessible.role: Accessible.List
        Accessible.name: picker.yearGridOpen ? Localization.t("common.select_year")
                                             : Localization.t("common.select_month")

        Keys.onPressed: event => event.accepted = picker.moveByKey(event.key, dialog.mirrored)
        Keys.onReturnPressed: grids.choose()
        Keys.onEnterPressed: grids.choose()
        function choose() {
            const pair = picker.chooseKeyed()
            if (pair !== undefined)
                dialog.answer(pair)
        }

        GridLayout {
            objectName: "monthGrid"
            anchors.fill: parent
            visible: !picker.yearGridOpen
            columns: 3
            rowSpacing: 6
            columnSpacing: 6
            Repeater {
                model: picker.months
                delegate: ChoiceCell {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: modelData.name
                    highlighted: modelData.highlighted
                    focus: modelData.keyed && !picker.yearGridOpen
                    focusPolicy: modelData.keyed ? Qt.StrongFocus : Qt.NoFocus
                    ringShown: modelData.keyed && grids.activeFocus
                    onClicked: dialog.answer([picker.year, modelData.month])
                }
            }
        }

        GridView {
            id: yearGrid
            objectName: "yearGrid"
            property bool positioned: false
            anchors.fill: parent
            visible: picker.yearGridOpen
            focus: picker.yearGridOpen
            clip: true
            cellWidth: width / 4
            cellHeight: 48
            model: picker.years
            boundsBehavior: Flickable.StopAtBounds
            onVisibleChanged: if (visible && !positioned) positionAt(picker.yearRow)
            // The keyed year stays in sight as the keys move it.
            Connections {
                target: picker
                function onChanged() {
                    if (yearGrid.visible)
                        yearGrid.keepInSight(picker.yearRow)
                }
            }
            delegate: Item {
                required property var modelData
                width: yearGrid.cellWidth
                height: yearGrid.cellHeight
                ChoiceCell {
                    anchors.fill: parent
                    anchors.margins: 3
                    text: parent.modelData.text
                    highlighted: parent.modelData.highlighted
                    focus: parent.modelData.highlighted
                    focusPolicy: parent.modelData.highlighted ? Qt.StrongFocus : Qt.NoFocus
                    ringShown: parent.modelData.highlighted && grids.activeFocus
                    onClicked: picker.chooseYear(parent.modelData.year)
                }
            }
            function keepInSight(row) {
                const top = row * cellHeight
                if (top < contentY)
                    contentY = top
                else if (top + cellHeight > contentY + height)
                    contentY = top + cellHeight - height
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
}
