import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The decorated box of the picker fields: the shown text on one line and a
// drop-down arrow; the whole box is one tap area.
Rectangle {
    id: root

    property string text
    property bool error: false

    signal tapped

    implicitWidth: 220
    implicitHeight: 50
    radius: 14
    color: AppTheme.card
    border.width: activeFocus ? 1.6 : 1
    border.color: error ? AppTheme.error : activeFocus ? AppTheme.primary : AppTheme.hairline
    activeFocusOnTab: true
    // Heard as a drop-down named by the caption above it, with what it holds.
    Accessible.role: Accessible.ComboBox
    Accessible.name: caption.text !== "" ? caption.text : root.text
    Accessible.description: root.text
    Accessible.onPressAction: root.tapped()
    FieldCaption { id: caption; field: root }
    // Not heard while a sheet or dialog lies over it.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)

    Keys.onSpacePressed: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        spacing: 6
        Text {
            objectName: "pickerText"
            Layout.fillWidth: true
            text: root.text
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(15 * AppTheme.textScale)
            color: AppTheme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        AppIcon {
            name: "arrow_drop_down"
            size: 24
            color: AppTheme.onSurfaceVariant
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapArea {
        onTapped: root.tapped()
    }
}
