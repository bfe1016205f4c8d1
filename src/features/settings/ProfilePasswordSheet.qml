import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings.Types

// The password change: the current password and the new one.
AppSheet {
    id: sheet
    property ProfileScreenPresenter profile
    readonly property bool busy: profile ? profile.passwordBusy : false
    title: Localization.t("settings.change_password")

    Connections {
        target: sheet.profile
        function onPasswordDone() { Ui.closeSheet(sheet, true) }
    }

    FieldLabel { text: Localization.t("settings.current_password") }
    AppTextField {
        id: current
        objectName: "currentPasswordField"
        Layout.fillWidth: true
        echoMode: TextInput.Password
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        enabled: !sheet.busy
    }
    FieldLabel { text: Localization.t("auth.new_password") }
    AppTextField {
        id: next
        objectName: "newPasswordField"
        Layout.fillWidth: true
        echoMode: TextInput.Password
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        enabled: !sheet.busy
        onAccepted: if (!sheet.busy) sheet.profile.changePassword(current.text, next.text)
    }
    FilledButton {
        objectName: "passwordSaveButton"
        Layout.fillWidth: true
        iconName: "check"
        text: sheet.busy ? Localization.t("settings.password_changing") : Localization.t("common.save")
        busy: sheet.busy
        enabled: !sheet.busy
        onClicked: sheet.profile.changePassword(current.text, next.text)
    }
}
