import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// Previous, the month's name, next, and back to this month when another shows.
// The chevrons point the way the reading direction goes.
RowLayout {
    id: bar
    objectName: "ledgerMonthBar"

    property string label
    property bool current: true
    readonly property bool rtl: Localization.rtl

    signal previous()
    signal next()
    signal thisMonth()

    spacing: 4

    Item { implicitWidth: 8 }
    IconButton {
        objectName: "ledgerPreviousMonth"
        iconName: bar.rtl ? "chevron_right" : "chevron_left"
        tip: Localization.t("ledger.previous_month")
        onClicked: bar.previous()
    }
    AppText {
        objectName: "ledgerMonthLabel"
        Layout.fillWidth: true
        text: bar.label
        role: AppText.Subtitle
        font.weight: Font.Bold
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    IconButton {
        objectName: "ledgerNextMonth"
        iconName: bar.rtl ? "chevron_left" : "chevron_right"
        tip: Localization.t("ledger.next_month")
        onClicked: bar.next()
    }
    // Keeps its place while this month shows, so the arrows never move
    // under the pointer between two clicks; hidden there, it has no tip to
    // show over the empty place either.
    IconButton {
        objectName: "ledgerThisMonth"
        enabled: !bar.current
        opacity: bar.current ? 0 : 1
        iconName: "today"
        tip: bar.current ? "" : Localization.t("ledger.this_month")
        onClicked: bar.thisMonth()
    }
    Item { implicitWidth: 8 }
}
