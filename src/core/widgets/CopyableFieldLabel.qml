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
        id: copy
        objectName: "copyButton"
        // Heard with the caption it copies ("Note: Copy").
        Accessible.name: Localization.t("common.field_value", {cap: root.text, val: copy.tooltip})
        size: 17
        copyText: root.copyText
    }
}
