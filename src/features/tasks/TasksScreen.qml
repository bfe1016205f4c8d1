import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// Tab 2, until the tasks screen arrives. It already keeps the search
// contract: a search request while this tab shows focuses its field.
Item {
    objectName: "tasksScreen"

    Connections {
        target: SearchFocusRequest
        function onValueChanged() { if (HomeTabController.tab === HomeTab.Tasks) search.field.forceActiveFocus() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        SearchField {
            id: search
            objectName: "tasksSearch"
            Layout.fillWidth: true
        }
        PlaceholderBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: Localization.t("nav.tasks")
            iconName: "check_circle"
        }
    }
}
