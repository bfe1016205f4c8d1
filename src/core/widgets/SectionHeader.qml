import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A section's title, with an optional text button at the end.
RowLayout {
    id: root

    property string title
    property string actionLabel

    signal action

    spacing: 8

    Text {
        objectName: "sectionTitle"
        Layout.fillWidth: true
        text: root.title
        font: AppTheme.titleMedium
        color: AppTheme.onSurface
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }
    TextButton {
        objectName: "sectionAction"
        visible: root.actionLabel !== ""
        text: root.actionLabel
        onClicked: root.action()
    }
}
