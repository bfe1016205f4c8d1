import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// Chooses one record by its key in a sheet with a search box. options are
// PickerOption objects or {value, label, subtitle} maps; picked(value) is
// reported only when the choice differs from value (null: none or all).
PickerBox {
    id: root

    property var value: null
    property var options: []
    property string title

    signal picked(var value)

    text: filter.selectedLabel
    onTapped: open()

    OptionFilter {
        id: filter
        options: root.options
        value: root.value
    }

    function open() {
        root.forceActiveFocus()
        Ui.showAppSheet(root, sheetComponent, {title: root.title, options: root.options, value: root.value}, root.answer)
    }
    function answer(result) {
        if (PickerRules.isNewPick(result, root.value)) root.picked(PickerRules.choiceOf(result))
    }

    property Component sheetComponent: Component { PickerSheet {} }
}
