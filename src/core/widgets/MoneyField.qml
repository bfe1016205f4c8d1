import QtQuick
import Korvalt.Core

// An amount field: digits of every script, grouped while typing, at most 15.
// amount is the typed value; setAmount() fills it (empty for 0).
AppTextField {
    id: field

    readonly property real amount: formatter.parse(text)

    inputMethodHints: Qt.ImhDigitsOnly
    onTextEdited: formatter.apply(field)

    function setAmount(value) {
        text = formatter.initialFor(value)
        lastText = text
    }

    MoneyInputFormatter {
        id: formatter
    }
}
