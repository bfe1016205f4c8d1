import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// The running timer above the navigation, until the timer widgets arrive:
// its clock and a pause/resume button; nothing while there is no timer.
Rectangle {
    id: bar
    objectName: "activeTimerBar"
    visible: TimerController.hasTimer
    implicitHeight: visible ? 52 : 0
    color: AppTheme.primaryContainer

    TimerTickWatch { id: tick }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        AppIcon {
            name: TimerController.running ? "timer" : "pause_circle"
            color: AppTheme.onPrimaryContainer
        }
        Text {
            objectName: "timerClock"
            Layout.fillWidth: true
            text: { tick.value; return TimerController.clockText() }
            font: AppTheme.titleMedium
            color: AppTheme.onPrimaryContainer
        }
        IconButton {
            objectName: "timerToggle"
            iconName: TimerController.running ? "pause" : "play_arrow"
            iconColor: AppTheme.onPrimaryContainer
            onClicked: TimerController.running ? TimerController.pauseNow() : TimerController.resumeNow()
        }
    }
}
