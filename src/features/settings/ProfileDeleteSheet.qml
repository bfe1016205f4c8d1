import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings.Types

// The account deletion: the password and the typed confirmation phrase.
AppSheet {
    id: sheet
    property ProfileScreenPresenter profile
    property string phrase
    readonly property bool busy: profile ? profile.deleteBusy : false
    title: Localization.t("settings.delete_account")

    Connections {
        target: sheet.profile
        function onDeleteDone() { Ui.closeSheet(sheet, true) }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: warning.implicitHeight + 24
        radius: 12
        color: AppTheme.alpha(AppTheme.error, 10)
        RowLayout {
            id: warning
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { name: "warning"; color: AppTheme.error }
            AppText {
                Layout.fillWidth: true
                text: Localization.t("settings.delete_account_warning")
                wrapMode: Text.Wrap
                role: AppText.Body
                color: AppTheme.error
            }
        }
    }
    FieldLabel { text: Localization.t("auth.password") }
    AppTextField {
        id: password
        objectName: "deletePasswordField"
        Layout.fillWidth: true
        echoMode: TextInput.Password
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        enabled: !sheet.busy
    }
    FieldLabel { text: Localization.t("settings.delete_phrase_label", {phrase: sheet.phrase}) }
    AppTextField {
        id: typed
        objectName: "deletePhraseField"
        Layout.fillWidth: true
        enabled: !sheet.busy
    }
    FilledButton {
        objectName: "deleteButton"
        Layout.fillWidth: true
        iconName: "delete"
        fillColor: AppTheme.error
        text: Localization.t("settings.delete_account")
        busy: sheet.busy
        enabled: !sheet.busy && sheet.profile !== null && sheet.profile.canDelete(typed.text, sheet.phrase, password.text)
        onClicked: sheet.profile.deleteAccount(password.text)
    }
}
