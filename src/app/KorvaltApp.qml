import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Korvalt.Core

// The application's root window.
ApplicationWindow {
    id: window

    width: 1180
    height: 780
    minimumWidth: 420
    minimumHeight: 560
    visible: true
    title: "Korvalt"
    font.family: Localization.fontFamily
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Light
    Material.accent: "#3F51B5"
    Material.primary: "#3F51B5"

    // The first page, until the account screens arrive.
    Page {
        objectName: "welcomePage"
        anchors.fill: parent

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
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Korvalt"
                font.pixelSize: 28
                font.bold: true
            }
            Label {
                objectName: "welcomeText"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 420
                text: Localization.t("app.welcome")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                opacity: 0.7
            }
        }
    }
}
