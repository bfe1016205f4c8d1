import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// A field caption with a copy button at its end.
RowLayout {
    id: root

    property string text
    property var copyText: function () { return "" }

    spacing: 2

    FieldLabel {
        Layout.fillWidth: true
        text: root.text
    }
    CopyIconButton {
        objectName: "copyButton"
        size: 17
        copyText: root.copyText
    }
}
