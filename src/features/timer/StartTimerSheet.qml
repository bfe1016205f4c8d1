import QtQuick
import Korvalt.Core
import Korvalt

// Starting a timer, until the timer sheets arrive.
AppSheet {
    objectName: "startTimerSheet"
    title: Localization.t("nav.tasks")

    PlaceholderBody {
        implicitWidth: 320
        implicitHeight: 160
        title: ""
        iconName: "timer"
    }
}
