import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A whole-number field: only digits remain (typed Persian and Arabic-Indic
// digits become Latin ones), at most maxDigits of them when above 0. A field
// of quantities keeps a typed decimal separator and shows its error until the
// separator is gone, so "2.5" is refused on save rather than read as 25; PIN
// and card fields turn refusesFractions off and just drop it.
AppTextField {
    id: field

    property int maxDigits: 0
    property bool refusesFractions: true
    // Also bound to the formatter's own switch: a field made with its text
    // already given asks before that switch is set, and must ask again.
    readonly property bool refused: formatter.refusesFractions && formatter.refuses(text)
    property alias persianDigits: formatter.persianDigits

    inputMethodHints: Qt.ImhDigitsOnly
    error: refused
    onTextEdited: formatter.apply(field)

    ToolTip.visible: refused && activeFocus
    ToolTip.text: Localization.t("common.whole_number_only")

    IntInputFormatter {
        id: formatter
        maxLength: field.maxDigits
        refusesFractions: field.refusesFractions
    }
}
