import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// A titled switch with a line under the title; it only shows `isOn` and
// reports switched(wanted).
RowLayout {
    id: line

    property string title
    property string subtitle
    property bool isOn: false
    signal switched(bool wanted)

    spacing: 10
    // The texts take what the switch leaves (a long subtitle wraps rather
    // than squeezing it), and the switch stands by its own title.
    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        spacing: 2
        AppText {
            Layout.fillWidth: true
            text: line.title
            role: AppText.Body
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        AppText {
            Layout.fillWidth: true
            visible: line.subtitle !== ""
            text: line.subtitle
            role: AppText.Caption
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
    Switch {
        objectName: line.objectName + "Switch"
        // Heard by the line's title beside it.
        Accessible.name: line.title
        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(line)
        Layout.alignment: Qt.AlignTop
        checkable: false
        checked: line.isOn
        onClicked: line.switched(!line.isOn)
        KeyActivation {}
    }
}
