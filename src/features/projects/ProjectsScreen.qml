import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// Tab 1, until the projects list arrives. It already keeps the search
// contract: a search request while this tab shows focuses its field.
Item {
    objectName: "projectsScreen"

    Connections {
        target: SearchFocusRequest
        function onValueChanged() { if (HomeTabController.tab === HomeTab.Projects) search.field.forceActiveFocus() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        SearchField {
            id: search
            objectName: "projectsSearch"
            Layout.fillWidth: true
        }
        PlaceholderBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: Localization.t("nav.projects")
            iconName: "folder"
        }
    }
}
