import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Security.Types

// Asks for a 4-digit PIN; closes with it, or with nothing when dismissed.
AppSheet {
    id: sheet
    objectName: "pinSheet"

    PinPromptFormController { id: prompt }
    ReportToasts { source: prompt }

    IntField {
        id: field
        objectName: "pinField"
        heardName: sheet.title
        Layout.fillWidth: true
        maxDigits: 4
        refusesFractions: false
        maximumLength: 4
        focus: true
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignHCenter
        font.pixelSize: Math.round(AppText.DisplaySmall * AppTheme.textScale)
        font.letterSpacing: 14
        onAccepted: if (prompt.complete(field.text)) Ui.closeSheet(sheet, field.text)
    }
    FilledButton {
        objectName: "pinNext"
        Layout.fillWidth: true
        text: Localization.t("common.next")
        onClicked: if (prompt.next(field.text)) Ui.closeSheet(sheet, field.text)
    }

    // The sheet can take the focus only once it shows, and after a sheet
    // closing just before it has handed the focus back.
    Timer {
        interval: 0
        running: sheet.visible
        onTriggered: field.forceActiveFocus()
    }
    Component.onCompleted: field.forceActiveFocus()
}
