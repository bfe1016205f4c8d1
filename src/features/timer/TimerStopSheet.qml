import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The existing timer: its clock, pause or resume, a note, billable, discard
// and stop. Keeps showing the last timer while it closes after a stop.
AppSheet {
    id: sheet
    objectName: "timerStopSheet"
    title: Localization.t("timer.stop")

    property bool shownRunning: flows.running
    property string shownClock: ""
    property bool billable: true

    TimerFlows { id: flows }
    ReportToasts { source: flows }
    TimerTickWatch { id: tick }

    function refresh() {
        if (!flows.hasTimer) return
        shownRunning = flows.running
        shownClock = flows.clockText()
    }
    Connections {
        target: tick
        function onValueChanged() { sheet.refresh() }
    }
    Connections {
        target: flows
        function onChanged() { sheet.refresh() }
    }
    Component.onCompleted: refresh()

    TimerClock {
        objectName: "stopSheetClock"
        Layout.alignment: Qt.AlignHCenter
        text: sheet.shownClock
        pixelSize: AppText.DisplayMedium
        color: sheet.shownRunning ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 45)
    }
    TextButton {
        objectName: "stopSheetToggle"
        Layout.alignment: Qt.AlignHCenter
        iconName: sheet.shownRunning ? "pause" : "play_arrow"
        text: Localization.t(sheet.shownRunning ? "timer.pause" : "timer.resume")
        onClicked: sheet.shownRunning ? flows.pause() : flows.resume()
    }
    FieldLabel { text: Localization.t("timer.note") }
    LimitedTextArea {
        id: noteArea
        objectName: "stopSheetNote"
        Layout.fillWidth: true
        minimumLines: 1
        maximumLines: 2
        showCounter: false
    }
    RowLayout {
        Layout.fillWidth: true
        BodyText {
            Layout.fillWidth: true
            text: Localization.t("timer.billable")
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Switch {
            id: billable
            objectName: "stopSheetBillable"
            Accessible.name: Localization.t("timer.billable")
            Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(billable)
            checked: sheet.billable
            onToggled: sheet.billable = checked
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        OutlinedButton {
            objectName: "stopSheetDiscard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: Localization.t("timer.discard")
            onClicked: Ui.confirm(sheet, Localization.t("timer.discard_confirm"),
                                  {actionLabel: Localization.t("timer.discard"), destructive: true}, yes => {
                if (!yes || !sheet.visible) return
                Ui.closeSheet(sheet, undefined)
                flows.discard()
            })
        }
        FilledButton {
            objectName: "stopSheetStop"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            iconName: "check"
            text: Localization.t("timer.stop")
            onClicked: {
                const note = noteArea.text
                // Closed first: a second tap must not stop twice.
                Ui.closeSheet(sheet, undefined)
                flows.stop(sheet.billable, note)
            }
        }
    }
}
