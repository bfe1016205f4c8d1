import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings.Types

// Switching the second factor on or off, confirmed with the password.
AppSheet {
    id: sheet
    property ProfileScreenPresenter profile
    property bool enabling: true
    readonly property bool busy: profile ? profile.twoFactorBusy : false
    title: Localization.t(enabling ? "settings.two_factor_enable" : "settings.two_factor_disable")

    Connections {
        target: sheet.profile
        function onTwoFactorDone() { Ui.closeSheet(sheet, true) }
    }

    AppText {
        Layout.fillWidth: true
        text: Localization.t(sheet.enabling ? "settings.two_factor_enable_sub" : "settings.two_factor_disable_sub")
        wrapMode: Text.Wrap
        role: AppText.Body
        color: AppTheme.onSurface
    }
    FieldLabel { text: Localization.t("auth.password") }
    AppTextField {
        id: password
        objectName: "twoFactorPasswordField"
        Layout.fillWidth: true
        echoMode: TextInput.Password
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        enabled: !sheet.busy
        onAccepted: submit.clicked()
    }
    FilledButton {
        id: submit
        objectName: "twoFactorButton"
        Layout.fillWidth: true
        iconName: "verified_user"
        text: sheet.title
        busy: sheet.busy
        enabled: !sheet.busy
        onClicked: sheet.profile.setTwoFactor(sheet.enabling, password.text)
    }
}
