import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// An amount field: digits of every script, grouped while typing, at most 15.
// amount is the typed value; setAmount() fills it (empty for 0). Amounts are
// whole tomans: a typed decimal sign stays, and the field stands refused,
// saying so, while it holds one.
AppTextField {
    id: field

    readonly property real amount: formatter.parse(text)
    readonly property bool refused: formatter.refuses(text)

    inputMethodHints: Qt.ImhDigitsOnly
    error: refused
    onTextEdited: formatter.apply(field)

    ToolTip.visible: refused && activeFocus
    ToolTip.text: Localization.t("common.whole_number_only")

    function setAmount(value) {
        text = formatter.initialFor(value)
        lastText = text
    }

    MoneyInputFormatter {
        id: formatter
    }
}
