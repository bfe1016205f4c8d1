pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// The finance filter above each finance list: period, custom days, invoice
// statuses, client and project. The search text comes from the list's own field.
FilterCard {
    id: bar
    objectName: "financeFilterBar"

    activeCount: filterState.activeCount
    onClear: filterState.clear()

    FinanceFilterBarPresenter { id: filterState }

    FieldLabel { text: Localization.t("reports.period") }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: filterState.periodChips
            FinanceChip {
                id: periodChip
                required property var modelData
                objectName: "periodChip" + periodChip.modelData.period
                text: periodChip.modelData.label
                selected: periodChip.modelData.selected
                onClicked: filterState.setPeriod(periodChip.modelData.period)
            }
        }
    }

    RowLayout {
        objectName: "customDates"
        Layout.fillWidth: true
        visible: filterState.custom
        spacing: 10
        OutlinedButton {
            objectName: "customStartButton"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: filterState.startText
            onClicked: Ui.pickDate(bar, filterState.startDate, date => { if (date && filterState) filterState.setCustomStart(date) })
        }
        OutlinedButton {
            objectName: "customEndButton"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: filterState.endText
            onClicked: Ui.pickDate(bar, filterState.endDate, date => { if (date && filterState) filterState.setCustomEnd(date) })
        }
    }

    FieldLabel { text: Localization.t("finance.filter_status") }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: filterState.statusChips
            FinanceChip {
                id: statusChip
                required property var modelData
                objectName: "statusChip" + statusChip.modelData.status
                text: statusChip.modelData.label
                selected: statusChip.modelData.selected
                chipColor: statusChip.modelData.color
                tintPercent: 16
                onClicked: filterState.toggleStatus(statusChip.modelData.status)
            }
        }
    }

    FieldLabel { text: Localization.t("reports.client") }
    SearchablePicker {
        objectName: "clientPicker"
        Layout.fillWidth: true
        title: Localization.t("reports.client")
        options: filterState.clientOptions
        value: filterState.clientValue
        onPicked: value => filterState.pickClient(value)
    }

    FieldLabel { text: Localization.t("reports.project") }
    SearchablePicker {
        objectName: "projectPicker"
        Layout.fillWidth: true
        title: Localization.t("reports.project")
        options: filterState.projectOptions
        value: filterState.projectValue
        onPicked: value => filterState.pickProject(value)
    }
}
