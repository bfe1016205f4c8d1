import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One coming deadline: red while overdue, blue otherwise.
Item {
    id: root
    objectName: "dashboardDeadlineTile"

    required property int index
    required property string title
    required property string dateText
    required property bool overdue
    required property string iconName
    signal tapped(int index)

    readonly property color accent: overdue ? AppTheme.error : "#3B82F6"

    implicitHeight: 56
    activeFocusOnTab: true
    // Heard as a button named by what it shows (its title and date), and
    // not while a sheet or dialog lies over it.
    Accessible.role: Accessible.Button
    Accessible.name: shown.text
    Accessible.focusable: true
    Accessible.onPressAction: root.tapped(root.index)
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    ContentName { id: shown; target: root }
    KeyActivation { onActivated: root.tapped(root.index) }
    FocusRing { shown: root.activeFocus; radius: 12 }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 10
            color: AppTheme.alpha(root.accent, 10)
            AppIcon { anchors.centerIn: parent; name: root.iconName; size: 20; color: root.accent }
        }
        BodyText {
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.bodyMedium
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        AppText {
            text: root.dateText
            role: AppText.BodySmall
            font.weight: Font.Bold
            color: root.overdue ? AppTheme.error : AppTheme.alpha(AppTheme.onSurface, 55)
        }
    }
    TapArea { onTapped: root.tapped(root.index) }
}
