import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The app bar of a pushed account page: back, then the title.
ToolBar {
    implicitHeight: 64
    id: bar
    property string title
    signal back()

    background: Rectangle { color: AppTheme.surface }
    RowLayout {
        anchors.fill: parent
        IconButton {
            objectName: "backButton"
            iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
            onClicked: bar.back()
        }
        Text {
            Layout.fillWidth: true
            text: bar.title
            font: AppTheme.titleLarge
            color: AppTheme.onSurface
            elide: Text.ElideRight
        }
    }
}
