import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown while the session stage is still loading.
Rectangle {
    objectName: "splashScreen"
    color: "#D90429"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/assets/images/logo.png"
            sourceSize.width: 96
            sourceSize.height: 96
            fillMode: Image.PreserveAspectFit
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Korvalt"
            color: "white"
            font.pixelSize: 28
            font.bold: true
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            running: true
            palette.dark: "white"
        }
    }
}
