import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The fold of the finished projects: an arrow and "Finished projects (n)";
// a tap folds or unfolds them.
ItemDelegate {
    id: header

    property string label
    property bool expanded: false

    signal toggled

    objectName: "projectsFinishedHeader"
    padding: 8
    focusPolicy: Qt.StrongFocus
    onClicked: header.toggled()
    KeyActivation {}

    background: Rectangle {
        radius: 12
        color: header.down ? AppTheme.alpha(AppTheme.onSurface, 8)
             : header.hovered ? AppTheme.alpha(AppTheme.onSurface, 4) : "transparent"
        FocusRing { shown: header.visualFocus; radius: 14 }
    }
    contentItem: RowLayout {
        spacing: 6
        AppIcon {
            name: header.expanded ? "expand_less" : "expand_more"
            size: 22
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
        AppText {
            objectName: "finishedHeaderText"
            Layout.fillWidth: true
            text: header.label
            textFormat: Text.PlainText
            role: AppText.Body
            font.weight: Font.Bold
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}
