import QtQuick
import Korvalt.Core
import Korvalt.Kit

// The 6-digit code field of the verification screens: digits only (Persian
// and Arabic-Indic ones become Latin), centred, large and spaced. filtered()
// applies the digit filter and gives the result.
AppTextField {
    id: field

    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    horizontalAlignment: TextInput.AlignHCenter
    font.pixelSize: Math.round(AppText.DisplayTiny * AppTheme.textScale)
    font.bold: true
    font.letterSpacing: 10
    // The text after the digit filter; the screen calls it on every change.
    function filtered() { formatter.apply(field); return field.text }

    IntInputFormatter {
        id: formatter
        maxLength: 6
    }
}
