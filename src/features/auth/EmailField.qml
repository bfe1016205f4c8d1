import QtQuick
import Korvalt.Core
import Korvalt.Kit

// An e-mail field, left to right in every language.
AppTextField {
    placeholderText: "name@example.com"
    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    horizontalAlignment: TextInput.AlignLeft
}
