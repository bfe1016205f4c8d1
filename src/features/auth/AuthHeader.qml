import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The logo header of the account screens.
ColumnLayout {
    property string title
    property string subtitle

    spacing: 8

    Item {
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 8
        implicitWidth: 88
        implicitHeight: 88
        Rectangle {
            id: mask
            anchors.fill: parent
            radius: 22
            clip: true
            color: "transparent"
            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/logo.png"
                sourceSize.width: 176
                sourceSize.height: 176
                fillMode: Image.PreserveAspectCrop
                smooth: true
            }
        }
    }
    AppText {
        objectName: "authTitle"
        Layout.fillWidth: true
        text: parent.title
        role: AppText.Headline
        font.bold: true
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    AppText {
        objectName: "authSubtitle"
        Layout.fillWidth: true
        visible: text !== ""
        text: parent.subtitle
        role: AppText.Body
        lineHeight: 1.5
        color: AppTheme.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
