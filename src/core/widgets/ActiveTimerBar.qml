import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The running or paused timer as a strip: title, clock, pause or resume; a
// tap elsewhere opens the stop sheet. Without a timer it takes no space.
Rectangle {
    id: bar
    objectName: "activeTimerBar"

    readonly property bool paused: !flows.running

    visible: flows.hasTimer
    // Not `visible`, which is false while a parent hides.
    implicitHeight: flows.hasTimer ? 52 : 0
    color: paused ? (AppTheme.dark ? "#4A4E63" : "#8D99AE") : AppTheme.primary
    readonly property color ink: paused ? "#FFFFFF" : AppTheme.onPrimary

    // Its own showing, not `visible`: a hiding parent (the lock screen) must
    // not take Tab away from the bar while it holds the focus.
    activeFocusOnTab: flows.hasTimer
    // Heard as one button, by the timer's title and clock; its stop icon
    // says what a press does.
    Accessible.role: Accessible.Button
    Accessible.name: shown.text
    Accessible.onPressAction: Routes.open("timer.stop", bar)
    ContentName { id: shown; target: bar }
    // Not heard while a sheet or dialog lies over it.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(bar)
    Keys.onReturnPressed: Routes.open("timer.stop", bar)
    Keys.onEnterPressed: Routes.open("timer.stop", bar)
    Keys.onSpacePressed: Routes.open("timer.stop", bar)
    FocusRing { anchors.margins: 2; shown: bar.activeFocus }

    TimerFlows { id: flows }
    ReportToasts { source: flows }
    TimerTickWatch { id: tick }

    TapArea { onTapped: Routes.open("timer.stop", bar) }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 10
        AppIcon {
            name: bar.paused ? "pause_circle_outline" : "timer"
            color: bar.ink
        }
        Text {
            objectName: "timerTitle"
            Layout.fillWidth: true
            text: flows.barTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.titleSmall
            color: bar.ink
            horizontalAlignment: Text.AlignLeft
        }
        TimerClock {
            objectName: "timerClock"
            text: { tick.value; flows.running; return flows.clockText() }
            pixelSize: 16
            color: bar.ink
        }
        IconButton {
            objectName: "timerToggle"
            iconName: bar.paused ? "play_arrow" : "pause"
            iconColor: bar.ink
            tip: Localization.t(bar.paused ? "timer.resume" : "timer.pause")
            onClicked: bar.paused ? flows.resume() : flows.pause()
        }
        AppIcon {
            name: "stop_circle"
            color: bar.ink
            Accessible.name: Localization.t("timer.stop")
        }
    }
}
