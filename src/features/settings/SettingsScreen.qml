import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// Tab 4 ("more"), until the settings screen arrives: the pages it opens and
// signing out.
Item {
    id: root
    objectName: "settingsScreen"

    Component { id: clientsPage; ClientsScreen {} }
    Component { id: calendarPage; CalendarScreen {} }
    Component { id: notesPage; NotesScreen {} }
    Component { id: reportsPage; ReportsScreen {} }

    component Row_: ItemDelegate {
        id: row
        property string iconName
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 12
            AppIcon { name: row.iconName; color: AppTheme.primary }
            Text {
                Layout.fillWidth: true
                text: row.text
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
        }
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 4

        Row_ {
            objectName: "openClients"
            iconName: "groups"
            text: Localization.t("clients.title")
            onClicked: root.ApplicationWindow.window.pushPage(clientsPage)
        }
        Row_ {
            objectName: "openCalendar"
            iconName: "calendar_month"
            text: Localization.t("calendar.title")
            onClicked: root.ApplicationWindow.window.pushPage(calendarPage)
        }
        Row_ {
            objectName: "openNotes"
            iconName: "sticky_note_2"
            text: Localization.t("notes.title")
            onClicked: root.ApplicationWindow.window.pushPage(notesPage)
        }
        Row_ {
            objectName: "openReports"
            iconName: "insights"
            text: Localization.t("reports.title")
            onClicked: root.ApplicationWindow.window.pushPage(reportsPage)
        }
        Row_ {
            objectName: "signOut"
            iconName: "logout"
            text: Localization.t("common.sign_out")
            onClicked: RootView.signOut()
        }
    }
}
