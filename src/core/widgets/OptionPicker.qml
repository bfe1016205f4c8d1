import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// Chooses one of a short list of values of any type, without search.
// picked(value) is reported only when the choice differs from value.
PickerBox {
    id: root

    property var value
    property var options: []
    property var labelOf: function (v) { return v === undefined || v === null ? "" : String(v) }
    property string title

    signal picked(var value)

    text: PickerRules.labelOf(root.labelOf, root.value)
    onTapped: open()

    function open() {
        root.forceActiveFocus()
        Ui.showAppSheet(root, Ui.optionSheetComponent,
                        {title: root.title, options: root.options, value: root.value, labelOf: root.labelOf}, root.answer)
    }
    function answer(result) {
        if (PickerRules.isNewPick(result, root.value)) root.picked(result.value)
    }
}
