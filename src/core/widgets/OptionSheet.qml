import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The option sheet: rows of 48, opened with the current row two rows from the
// top; a row closes the sheet with {value}.
AppSheet {
    id: sheet

    property var options: []
    property var value
    property var labelOf: function (v) { return v === undefined || v === null ? "" : String(v) }

    scrollable: false

    OptionList {
        id: list
        objectName: "optionList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        Layout.minimumHeight: 0
        implicitHeight: contentHeight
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
}
