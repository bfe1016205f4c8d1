import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The sheet of SearchablePicker: a search box, the no-match note, and the
// options that match; a row closes the sheet with {value}.
AppSheet {
    id: sheet

    property var options: []
    property var value: null

    scrollable: false

    OptionFilter {
        id: filter
        options: sheet.options
        value: sheet.value
    }

    SearchField {
        objectName: "pickerSearch"
        Layout.fillWidth: true
        onChanged: text => filter.query = text
    }
    BodyText {
        objectName: "noMatch"
        Layout.fillWidth: true
        visible: filter.showNoMatch
        text: Localization.t("common.search_no_match")
        font: AppTheme.bodyMedium
        color: AppTheme.alpha(AppTheme.onSurface, 50)
        horizontalAlignment: Text.AlignHCenter
    }
    OptionList {
        id: list
        objectName: "pickerList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        Layout.minimumHeight: 0
        implicitHeight: contentHeight
        model: filter.visibleOptions
        onChosen: value => Ui.closeSheet(sheet, {value: value})
        delegate: OptionRow {
            id: option
            required property var modelData
            width: ListView.view.width
            label: modelData.label
            subtitle: modelData.subtitle
            current: modelData.selected
            onClicked: (option.ListView.view as OptionList).chosen(option.modelData.value)
        }
    }
}
