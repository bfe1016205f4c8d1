import QtQuick
import Korvalt.Core

// A whole-number field: only digits remain (typed Persian and Arabic-Indic
// digits become Latin ones), at most maxDigits of them when above 0.
AppTextField {
    id: field

    property int maxDigits: 0

    inputMethodHints: Qt.ImhDigitsOnly
    onTextEdited: formatter.apply(field)

    IntInputFormatter {
        id: formatter
        maxLength: field.maxDigits
    }
}
