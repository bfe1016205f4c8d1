import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Auth

// A new account; on success this page gives way to the verification screen.
Page {
    id: page
    objectName: "registerScreen"

    background: Rectangle { color: AppTheme.surface }
    header: AuthAppBar {
        title: Localization.t("auth.register")
        onBack: page.StackView.view && page.StackView.view.pop()
    }

    RegisterScreenPresenter {
        id: form
        onRegistered: email => page.StackView.view && page.StackView.view.replace(page.verifyPage, {email: email, resendOnOpen: false})
    }
    // By address: a page made from this page's own component would die with it.
    readonly property url verifyPage: Qt.resolvedUrl("VerifyScreen.qml")

    AuthForm {
        anchors.fill: parent

        ErrorBanner { Layout.fillWidth: true; message: form.error }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 4
                FieldLabel { Layout.fillWidth: true; text: Localization.t("auth.first_name") }
                AppTextField {
                    id: firstName
                    objectName: "firstNameField"
                    Layout.fillWidth: true
                    focus: true
                    Component.onCompleted: forceActiveFocus()
                    error: form.firstNameError !== ""
                    onTextChanged: form.firstName = text
                    onAccepted: lastName.forceActiveFocus()
                }
                FieldErrorText { Layout.fillWidth: true; text: form.firstNameError }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 4
                FieldLabel { Layout.fillWidth: true; text: Localization.t("auth.last_name") }
                AppTextField {
                    id: lastName
                    objectName: "lastNameField"
                    Layout.fillWidth: true
                    error: form.lastNameError !== ""
                    onTextChanged: form.lastName = text
                    onAccepted: mobile.forceActiveFocus()
                }
                FieldErrorText { Layout.fillWidth: true; text: form.lastNameError }
            }
        }
        FieldLabel { Layout.fillWidth: true; Layout.topMargin: 8; text: Localization.t("auth.mobile") }
        AppTextField {
            id: mobile
            objectName: "mobileField"
            Layout.fillWidth: true
            placeholderText: "09123456789"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            horizontalAlignment: TextInput.AlignLeft
            error: form.mobileError !== ""
            onTextChanged: form.mobile = text
        }
        FieldErrorText { Layout.fillWidth: true; text: form.mobileError }
        FieldLabel { Layout.fillWidth: true; Layout.topMargin: 8; text: Localization.t("auth.email") }
        EmailField {
            objectName: "emailField"
            Layout.fillWidth: true
            error: form.emailError !== ""
            onTextChanged: form.email = text
        }
        FieldErrorText { Layout.fillWidth: true; text: form.emailError }
        FieldLabel { Layout.fillWidth: true; Layout.topMargin: 8; text: Localization.t("auth.password") }
        PasswordField {
            objectName: "passwordField"
            Layout.fillWidth: true
            obscure: form.obscure
            error: form.passwordError !== ""
            onTextChanged: form.password = text
            onToggleObscure: form.toggleObscure()
        }
        FieldErrorText { Layout.fillWidth: true; text: form.passwordError }
        FieldLabel { Layout.fillWidth: true; Layout.topMargin: 8; text: Localization.t("auth.password_confirm") }
        PasswordField {
            objectName: "passwordConfirmField"
            Layout.fillWidth: true
            eye: false
            obscure: form.obscure
            error: form.passwordConfirmError !== ""
            onTextChanged: form.passwordConfirm = text
            // Enter in the last field sends the form, as the button does.
            onAccepted: if (!form.busy) form.submit()
        }
        FieldErrorText { Layout.fillWidth: true; text: form.passwordConfirmError }
        FilledButton {
            objectName: "registerButton"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: Localization.t("auth.register")
            busy: form.busy
            enabled: !form.busy
            onClicked: form.submit()
        }
        TextButton {
            objectName: "haveAccountButton"
            Layout.alignment: Qt.AlignHCenter
            text: Localization.t("auth.have_account")
            onClicked: page.StackView.view && page.StackView.view.pop()
        }
    }
}
