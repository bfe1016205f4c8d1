import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Shown instead of the whole application when the local store cannot be
// opened. Fixed texts only: the localisation layer may not be usable.
ApplicationWindow {
    id: window

    required property string errorText
    signal retryRequested()

    width: 720
    height: 520
    visible: true
    title: ""
    Material.theme: Material.Light
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width, 560)
        spacing: 0

        Item { Layout.preferredHeight: 32 }
        Text {
            objectName: "storageIcon"
            Layout.alignment: Qt.AlignHCenter
            text: "storage"
            font.family: "Material Icons Round"
            font.pixelSize: 48
            color: Material.foreground
        }
        Item { Layout.preferredHeight: 16 }
        Text {
            objectName: "message"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            // One paragraph to the text item, right to left from its Persian
            // start: the English line is embedded left to right so that its
            // full stop stays at its end.
            text: "راه‌اندازی حافظه‌ی برنامه ناموفق بود.\n\u202AThe app storage could not be opened.\u202C"
            font.pixelSize: 15
            lineHeight: 1.8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.foreground
        }
        Item { Layout.preferredHeight: 8 }
        Text {
            objectName: "errorDetail"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            text: window.errorText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#9E9E9E"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
        Item { Layout.preferredHeight: 24 }
        Button {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            id: retry
            text: "تلاش مجدد · Retry"
            // The style's capitals would change the English word.
            font.capitalization: Font.MixedCase
            highlighted: true
            // As written, the Persian word first at the left: the leading
            // left-to-right mark keeps the label's run from turning round.
            contentItem: Text {
                objectName: "retryLabel"
                text: "\u200E" + retry.text
                font: retry.font
                color: retry.Material.primaryHighlightedTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: window.retryRequested()
        }
        Item { Layout.preferredHeight: 32 }
    }
}
