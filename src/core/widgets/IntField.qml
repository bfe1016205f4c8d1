import QtQuick
import QtQuick.Controls
import Korvalt.Core

// A whole-number field: only digits remain (typed Persian and Arabic-Indic
// digits become Latin ones), at most maxDigits of them when above 0. A field
// of quantities refuses a decimal separator and says so until it loses focus;
// PIN and card fields turn refusesFractions off and just drop it.
AppTextField {
    id: field

    property int maxDigits: 0
    property bool refusesFractions: true
    property bool refused: false
    property alias persianDigits: formatter.persianDigits

    inputMethodHints: Qt.ImhDigitsOnly
    error: refused
    onTextEdited: formatter.apply(field)
    onActiveFocusChanged: if (!activeFocus) refused = false

    ToolTip.visible: refused && activeFocus
    ToolTip.text: Localization.t("common.whole_number_only")

    IntInputFormatter {
        id: formatter
        maxLength: field.maxDigits
        refusesFractions: field.refusesFractions
        onRefused: field.refused = true
    }
}
