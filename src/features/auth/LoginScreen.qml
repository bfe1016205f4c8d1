import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Auth

// The guest's first page: sign in, or go on to register, reset the password,
// verify the address or give the second factor.
Page {
    id: root
    objectName: "loginScreen"
    // Shown as the first page, it takes the keyboard (for its address field).
    focus: true
    background: Rectangle { color: AppTheme.surface }

    LoginScreenPresenter {
        id: login
        onVerifyRequested: email => Ui.pushPage(root, root.verifyPage, {email: email, resendOnOpen: true})
        onTwoFactorRequested: (email, password) => Ui.pushPage(root, root.twoFactorPage, {email: email, password: password})
    }

    // Pages by address, not by Component: a page made from this screen's own
    // components would stop working when the signed-in shell replaces it.
    readonly property url verifyPage: Qt.resolvedUrl("VerifyScreen.qml")
    readonly property url twoFactorPage: Qt.resolvedUrl("TwoFactorScreen.qml")
    readonly property url registerPage: Qt.resolvedUrl("RegisterScreen.qml")
    readonly property url forgotPage: Qt.resolvedUrl("ForgotScreen.qml")

    AuthForm {
        anchors.fill: parent

        AuthHeader {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            title: Localization.t("auth.welcome_title")
            subtitle: Localization.t("auth.welcome_sub")
        }
        ErrorBanner {
            objectName: "loginBanner"
            Layout.fillWidth: true
            message: login.banner
        }
        FieldLabel { Layout.fillWidth: true; text: Localization.t("auth.email") }
        EmailField {
            objectName: "emailField"
            Layout.fillWidth: true
            // Typing starts in the address, as the page opens.
            focus: true
            error: login.emailError !== ""
            onTextChanged: login.email = text
        }
        FieldErrorText { Layout.fillWidth: true; text: login.emailError }
        FieldLabel { Layout.fillWidth: true; Layout.topMargin: 8; text: Localization.t("auth.password") }
        PasswordField {
            objectName: "passwordField"
            Layout.fillWidth: true
            obscure: login.obscure
            error: login.passwordError !== ""
            onTextChanged: login.password = text
            onToggleObscure: login.toggleObscure()
            onAccepted: login.submit()
        }
        FieldErrorText { Layout.fillWidth: true; text: login.passwordError }
        TextButton {
            objectName: "forgotButton"
            Layout.alignment: Qt.AlignRight
            text: Localization.t("auth.forgot_password")
            onClicked: Ui.pushPage(root, root.forgotPage)
        }
        FilledButton {
            objectName: "loginButton"
            Layout.fillWidth: true
            text: Localization.t("auth.login")
            busy: login.busy
            enabled: !login.busy
            onClicked: login.submit()
        }
        OutlinedButton {
            objectName: "registerButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: Localization.t("auth.no_account")
            onClicked: Ui.pushPage(root, root.registerPage)
        }
    }
}
