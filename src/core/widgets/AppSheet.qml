import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The standard sheet body: a drag handle, the title with the actions and the
// close button, then the body, which scrolls when the sheet hits its cap.
// Sheets that hold a list turn scrollable off and bring their own list.
Item {
    id: root

    property string title
    property alias actions: actionsRow.data
    property bool scrollable: true
    property real padding: 20
    default property alias content: bodyColumn.data
    property real spacing: 14
    readonly property real keyboardHeight: InputPanel.height
    // The sheet's one primary action (its save button): Return in the last
    // one-line field presses it, Return in another goes to the next field.
    property Item primaryAction: null

    implicitWidth: 480
    implicitHeight: column.implicitHeight

    Keys.onReturnPressed: event => event.accepted = SheetKeys.enter(root, root.primaryAction)
    Keys.onEnterPressed: event => event.accepted = SheetKeys.enter(root, root.primaryAction)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.bottomMargin: root.keyboardHeight
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            implicitWidth: 36
            implicitHeight: 4
            radius: 2
            color: AppTheme.alpha(AppTheme.onSurfaceVariant, 40)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 10
            Layout.topMargin: 6
            spacing: 4

            Text {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: root.title
                visible: text !== ""
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Item {
                Layout.fillWidth: true
                visible: root.title === ""
            }
            Row {
                id: actionsRow
                spacing: 4
            }
            SheetCloseButton {}
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: 0
            clip: true
            interactive: root.scrollable && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight + 2 * root.padding
            ScrollBar.vertical: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: bodyColumn
                x: root.padding
                y: root.padding
                width: flick.width - 2 * root.padding
                height: root.scrollable ? implicitHeight : Math.max(0, flick.height - 2 * root.padding)
                spacing: root.spacing
            }
        }
    }
}
