// The clock's digits are this card's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Dashboard.Types

// The running or paused timer: the only part of the dashboard that ticks.
RowLayout {
    id: root

    signal stopRequested

    spacing: 12
    // Too narrow for the clock at its size beside the labelled stop button
    // (French at the smallest windows): the stop button keeps its icon only.
    readonly property bool compact: width < 44 + clock.implicitWidth + toggle.implicitWidth
                                            + stop.implicitWidth + 3 * spacing

    RunningTimerCardModel { id: card }

    Rectangle {
        Layout.preferredWidth: 44
        Layout.preferredHeight: 44
        radius: 12
        color: AppTheme.primary
        AppIcon { anchors.centerIn: parent; name: card.running ? "timer" : "pause"; color: "white" }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        // Scaled down to fit a narrow card, so the buttons beside it keep
        // their room; never scaled up.
        Item {
            id: clockBox
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            implicitWidth: clock.implicitWidth
            implicitHeight: clock.implicitHeight * clock.scale
            // Equal-width digit cells, so the clock does not jitter as it counts.
            Row {
                id: clock
                objectName: "dashboardClock"
                LayoutMirroring.enabled: false
                scale: clock.implicitWidth > 0 ? Math.min(1, clockBox.width / clock.implicitWidth) : 1
                transformOrigin: Item.TopLeft
                x: clockBox.LayoutMirroring.enabled ? clockBox.width - clock.implicitWidth * clock.scale : 0
                Repeater {
                    model: card.clockText.split("")
                    delegate: AppText {
                        required property string modelData
                        width: modelData === ":" ? 10 : 17
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        role: AppText.DisplaySmall
                        font.weight: Font.Bold
                        color: card.running ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 45)
                    }
                }
            }
        }
        BodyText {
            objectName: "dashboardTimerSub"
            Layout.fillWidth: true
            text: card.subLine
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.bodySmall
            color: AppTheme.alpha(AppTheme.onSurface, 50)
            horizontalAlignment: Text.AlignLeft
        }
    }
    IconButton {
        id: toggle
        objectName: "dashboardTimerToggle"
        iconName: card.running ? "pause" : "play_arrow"
        tip: Localization.t(card.running ? "timer.pause" : "timer.resume")
        onClicked: card.running ? card.pause() : card.resume()
    }
    IconButton {
        objectName: "dashboardTimerStopIcon"
        visible: root.compact
        iconName: "stop_circle"
        iconColor: AppTheme.primary
        tip: Localization.t("timer.stop")
        onClicked: root.stopRequested()
    }
    FilledButton {
        id: stop
        objectName: "dashboardTimerStop"
        visible: !root.compact
        text: Localization.t("timer.stop")
        fillColor: AppTheme.alpha(AppTheme.primary, 12)
        textColor: AppTheme.primary
        onClicked: root.stopRequested()
    }
}
