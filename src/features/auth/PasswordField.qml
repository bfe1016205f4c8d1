import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// A password field, left to right in every language, with an optional eye
// button at its end that asks to show or hide the text.
AppTextField {
    id: field
    property bool obscure: true
    property bool eye: true
    signal toggleObscure()

    echoMode: obscure ? TextInput.Password : TextInput.Normal
    placeholderText: "••••••••"
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    horizontalAlignment: TextInput.AlignLeft
    rightPadding: eye ? 52 : 16

    IconButton {
        objectName: "eyeButton"
        visible: field.eye
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        iconName: field.obscure ? "visibility" : "visibility_off"
        tip: Localization.t(field.obscure ? "auth.show_password" : "auth.hide_password")
        focusPolicy: Qt.NoFocus
        onClicked: field.toggleObscure()
    }
}
