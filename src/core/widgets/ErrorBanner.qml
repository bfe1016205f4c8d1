import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The account screens' inline error box; an empty message shows nothing.
// Server texts (a disabled account's reason) go through as plain text.
Item {
    id: banner
    property string message

    visible: message !== ""
    // A refused form may be scrolled far from its banner; it is revealed once
    // the new text has been laid out.
    onMessageChanged: if (message !== "") revealLater.restart()
    implicitWidth: box.implicitWidth
    implicitHeight: visible ? box.implicitHeight + 16 : 0

    Timer {
        id: revealLater
        interval: 0
        onTriggered: ScrollIntoView.reveal(banner)
    }

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: label.implicitHeight + 24
        radius: 12
        color: AppTheme.alpha(AppTheme.error, 10)
        Text {
            id: label
            objectName: "errorBannerText"
            anchors.fill: parent
            anchors.margins: 12
            text: banner.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(14 * AppTheme.textScale)
            font.weight: Font.DemiBold
            color: AppTheme.error
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
    }
}
