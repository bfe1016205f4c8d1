import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// The option sheet: rows of 48, opened with the current row two rows from the
// top; a row closes the sheet with {value}.
AppSheet {
    id: sheet

    property var options: []
    property var value
    // Turns a value into its label; without one a value reads as text.
    property var labelOf: null

    scrollable: false

    OptionList {
        id: list
        objectName: "optionList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        Layout.minimumHeight: 0
        implicitHeight: contentHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.options
        labelOf: sheet.labelOf
        value: sheet.value
        onChosen: value => Ui.closeSheet(sheet, {value: value})
        delegate: OptionRow {
            id: option
            required property var modelData
            readonly property OptionList view: ListView.view as OptionList
            width: view ? view.width : 0
            implicitHeight: 48
            label: view ? PickerRules.labelOf(view.labelOf, modelData) : ""
            current: view !== null && PickerRules.isCurrent(modelData, view.value)
            onClicked: option.view.chosen(option.modelData)
        }
        Component.onCompleted: contentY = PickerRules.initialOffset(sheet.options, sheet.value)
    }

    // The rows reach what they show through their list, not through the sheet.
    component OptionList: ListView {
        property var labelOf: null
        property var value
        signal chosen(var value)
    }
}
