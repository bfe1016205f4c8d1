import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Auth

// Proves the e-mail address with the e-mailed code; success signs in.
Page {
    id: page
    objectName: "verifyScreen"
    property string email
    property bool resendOnOpen: false

    background: Rectangle { color: AppTheme.surface }
    header: AuthAppBar {
        title: Localization.t("auth.verify_title")
        onBack: page.StackView.view && page.StackView.view.pop()
    }

    VerifyScreenPresenter {
        id: screen
        email: page.email
        resendOnOpen: page.resendOnOpen
        onSignedIn: page.StackView.view && page.StackView.view.pop(null)
    }
    Component.onCompleted: screen.open()

    AuthForm {
        anchors.fill: parent

        AuthHeader {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            title: Localization.t("auth.verify_title")
            subtitle: Localization.t("auth.verify_sub", {email: page.email})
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
            text: Localization.t("common.next")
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
