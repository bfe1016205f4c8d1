import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// The finance filter above each finance list: period, custom days, invoice
// statuses, client and project. The search text comes from the list's own field.
FilterCard {
    id: bar
    objectName: "financeFilterBar"

    activeCount: state.activeCount
    onClear: state.clear()

    FinanceFilterBarState { id: state }

    FieldLabel { text: Localization.t("reports.period") }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: state.periodChips
            FinanceChip {
                objectName: "periodChip" + modelData.period
                text: modelData.label
                selected: modelData.selected
                onClicked: state.setPeriod(modelData.period)
            }
        }
    }

    RowLayout {
        objectName: "customDates"
        Layout.fillWidth: true
        visible: state.custom
        spacing: 10
        OutlinedButton {
            objectName: "customStartButton"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: state.startText
            onClicked: Ui.pickDate(bar, state.startDate, date => { if (date) state.setCustomStart(date) })
        }
        OutlinedButton {
            objectName: "customEndButton"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: state.endText
            onClicked: Ui.pickDate(bar, state.endDate, date => { if (date) state.setCustomEnd(date) })
        }
    }

    FieldLabel { text: Localization.t("finance.filter_status") }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: state.statusChips
            FinanceChip {
                objectName: "statusChip" + modelData.status
                text: modelData.label
                selected: modelData.selected
                chipColor: modelData.color
                tintPercent: 16
                onClicked: state.toggleStatus(modelData.status)
            }
        }
    }

    FieldLabel { text: Localization.t("reports.client") }
    SearchablePicker {
        objectName: "clientPicker"
        Layout.fillWidth: true
        title: Localization.t("reports.client")
        options: state.clientOptions
        value: state.clientValue
        onPicked: value => state.pickClient(value)
    }

    FieldLabel { text: Localization.t("reports.project") }
    SearchablePicker {
        objectName: "projectPicker"
        Layout.fillWidth: true
        title: Localization.t("reports.project")
        options: state.projectOptions
        value: state.projectValue
        onPicked: value => state.pickProject(value)
    }
}
