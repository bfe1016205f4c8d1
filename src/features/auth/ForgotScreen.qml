import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Auth

// Password reset in two steps on one page: the e-mailed code, then the code
// with a new password.
Page {
    id: page
    objectName: "forgotScreen"

    background: Rectangle { color: AppTheme.surface }
    header: AuthAppBar {
        title: Localization.t("auth.reset_title")
        onBack: page.StackView.view && page.StackView.view.pop()
    }

    ForgotScreenPresenter {
        id: screen
        onResetDone: page.StackView.view && page.StackView.view.pop(null)
    }
    // Lifted: the toast lands over the home shell, which replaces this page.
    ReportToasts { source: screen; aboveChrome: true }

    AuthForm {
        anchors.fill: parent

        AuthHeader {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            title: Localization.t("auth.reset_title")
            subtitle: Localization.t("auth.reset_sub")
        }
        ErrorBanner { Layout.fillWidth: true; message: screen.error }
        FieldLabel { Layout.fillWidth: true; text: Localization.t("auth.email") }
        EmailField {
            objectName: "emailField"
            Layout.fillWidth: true
            focus: true
            Component.onCompleted: forceActiveFocus()
            enabled: !screen.codeSent
            onTextChanged: screen.email = text
            // Before the code is sent the address is the last field.
            onAccepted: if (!screen.busy && !screen.codeSent) screen.submit()
        }
        FieldLabel {
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: screen.codeSent
            text: Localization.t("auth.verify_code")
        }
        AppTextField {
            objectName: "codeField"
            Layout.fillWidth: true
            visible: screen.codeSent
            maximumLength: 6
            inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            horizontalAlignment: TextInput.AlignHCenter
            font.pixelSize: Math.round(AppText.DisplayTiny * AppTheme.textScale)
            font.bold: true
            font.letterSpacing: 10
            onTextChanged: screen.code = text
        }
        FieldLabel {
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: screen.codeSent
            text: Localization.t("auth.new_password")
        }
        PasswordField {
            objectName: "newPasswordField"
            Layout.fillWidth: true
            visible: screen.codeSent
            obscure: screen.obscure
            onTextChanged: screen.newPassword = text
            onAccepted: if (!screen.busy) screen.submit()
            onToggleObscure: screen.toggleObscure()
        }
        FilledButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: Localization.t(screen.codeSent ? "auth.reset_title" : "auth.send_code")
            busy: screen.busy
            enabled: !screen.busy
            onClicked: screen.submit()
        }
        TextButton {
            objectName: "resendButton"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.codeSent
            enabled: !screen.busy
            text: Localization.t("auth.resend_code")
            onClicked: screen.sendCode()
        }
    }
}
