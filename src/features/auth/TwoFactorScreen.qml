import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Auth

// The second factor of a sign-in: the e-mailed code, and a new one after 90 s.
Page {
    id: page
    objectName: "twoFactorScreen"
    property string email
    property string password

    background: Rectangle { color: AppTheme.surface }
    header: AuthAppBar {
        title: Localization.t("auth.two_factor_title")
        onBack: page.StackView.view && page.StackView.view.pop()
    }

    TwoFactorScreenPresenter {
        id: screen
        email: page.email
        password: page.password
        onSignedIn: page.StackView.view && page.StackView.view.pop(null)
    }
    Component.onCompleted: screen.open()

    AuthForm {
        anchors.fill: parent

        AuthHeader {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            title: Localization.t("auth.two_factor_title")
            subtitle: Localization.t("auth.two_factor_sub", {email: page.email})
        }
        ErrorBanner { Layout.fillWidth: true; message: screen.error }
        CodeField {
            objectName: "codeField"
            Layout.fillWidth: true
            focus: true
            onTextChanged: screen.code = filtered()
            Component.onCompleted: forceActiveFocus()
        }
        FilledButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: Localization.t("auth.two_factor_action")
            busy: screen.busy
            enabled: !screen.busy
            onClicked: screen.submit()
        }
        TextButton {
            objectName: "resendButton"
            Layout.alignment: Qt.AlignHCenter
            text: screen.resendLabel
            enabled: screen.canResend
            onClicked: screen.resend()
        }
    }
}
