// The period cells are this bar's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Tasks.Types

// The collapsible filter card above the task views: period, custom dates,
// client and project.
FilterCard {
    id: root
    objectName: "taskFilterBar"

    TaskFilterBarPresenter { id: bar }
    ReportToasts { source: bar }

    activeCount: bar.activeCount
    onClear: bar.clear()

    FieldLabel { text: Localization.t("reports.period") }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: bar.periodLabels
            delegate: ChoiceCell {
                required property int index
                required property string modelData
                objectName: "taskPeriod" + index
                implicitWidth: Math.max(72, implicitContentWidth + 24)
                implicitHeight: 36
                focusPolicy: Qt.StrongFocus
                text: modelData
                highlighted: index === bar.period
                onClicked: bar.choosePeriod(index)
            }
        }
    }

    RowLayout {
        visible: bar.custom
        Layout.fillWidth: true
        spacing: 8
        OutlinedButton {
            objectName: "taskCustomStart"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "calendar_today"
            text: bar.customStartText
            onClicked: Ui.pickDate(root, bar.customStart, date => { if (date !== undefined) bar.chooseCustomStart(date) })
        }
        OutlinedButton {
            objectName: "taskCustomEnd"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "calendar_today"
            text: bar.customEndText
            onClicked: Ui.pickDate(root, bar.customEnd, date => { if (date !== undefined) bar.chooseCustomEnd(date) })
        }
    }

    BodyText {
        Layout.fillWidth: true
        text: Localization.t("tasks.filter_hint")
        wrapMode: Text.Wrap
        font: AppTheme.bodySmall
        color: AppTheme.alpha(AppTheme.onSurface, 55)
    }

    FieldLabel { text: Localization.t("reports.client") }
    SearchablePicker {
        objectName: "taskClientPicker"
        Layout.fillWidth: true
        title: Localization.t("reports.client")
        options: bar.clientOptions
        value: bar.client
        onPicked: value => bar.chooseClient(value)
    }

    FieldLabel { text: Localization.t("reports.project") }
    SearchablePicker {
        objectName: "taskProjectPicker"
        Layout.fillWidth: true
        title: Localization.t("reports.project")
        options: bar.projectOptions
        value: bar.project
        onPicked: value => bar.chooseProject(value)
    }
}
