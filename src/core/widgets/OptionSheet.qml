import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// The option sheet: rows of 48, opened with the current row two rows from the
// top; a row closes the sheet with {value}.
AppSheet {
    id: sheet

    property var options: []
    property var value
    property var labelOf: function (v) { return v === undefined || v === null ? "" : String(v) }

    scrollable: false

    ListView {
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
        delegate: OptionRow {
            required property var modelData
            width: ListView.view.width
            implicitHeight: 48
            label: sheet.labelOf(modelData)
            current: PickerRules.isCurrent(modelData, sheet.value)
            onClicked: Ui.closeSheet(sheet, {value: modelData})
        }
        Component.onCompleted: contentY = PickerRules.initialOffset(sheet.options, sheet.value)
    }
}
