import QtQuick
import Korvalt.Core
import Korvalt

// Tab 0, until the dashboard arrives.
PlaceholderBody {
    objectName: "dashboardScreen"
    title: Localization.t("nav.dashboard")
    iconName: "space_dashboard"
}
