import QtQuick
import Korvalt.Core
import Korvalt.Kit

// Under the day's rows when the day has none.
BodyText {
    objectName: "calendarEmpty"
    text: Localization.t("calendar.no_events")
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    font: AppTheme.bodyMedium
    color: AppTheme.alpha(AppTheme.onSurface, 50)
    topPadding: 24
    bottomPadding: 24
}
