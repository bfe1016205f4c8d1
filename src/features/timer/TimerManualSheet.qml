import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Timer.Types

// A time entry added by hand, or an existing one edited or deleted.
AppSheet {
    id: sheet
    objectName: "timerManualSheet"
    primaryAction: saveButton

    property string projectUuid
    property string existingUuid
    property string presetTaskUuid

    title: Localization.t(manual.isNew ? "timer.manual_entry" : "timer.edit_entry")

    ManualTimeFormController {
        id: manual
        onSaved: Ui.closeSheet(sheet, true)
        onCloseRequested: Ui.closeSheet(sheet, true)
        // The kit deletes with undo on this window, then the sheet closes.
        onRemoveConfirmed: uuid => {
            Cascades.removeRecord(sheet, "time_entries", uuid)
            Ui.closeSheet(sheet, true)
        }
    }
    ReportToasts { source: manual }
    Component.onCompleted: manual.open(projectUuid, existingUuid, presetTaskUuid)

    FieldLabel { text: Localization.t("timer.duration_minutes") }
    IntField {
        objectName: "manualMinutesField"
        Layout.fillWidth: true
        maxDigits: 4
        persianDigits: Localization.rtl
        LayoutMirroring.enabled: false
        horizontalAlignment: TextInput.AlignLeft
        text: manual.minutesText
        onTextChanged: manual.minutesText = text
    }
    FieldLabel { visible: manual.hasTasks; text: Localization.t("timer.for_task") }
    SearchablePicker {
        objectName: "manualTaskPicker"
        visible: manual.hasTasks
        Layout.fillWidth: true
        title: Localization.t("timer.for_task")
        value: manual.taskUuid === "" ? null : manual.taskUuid
        options: manual.taskOptions
        onPicked: value => manual.chooseTask(value === null ? "" : value)
    }
    FieldLabel { text: Localization.t("timer.entry_date") }
    OutlinedButton {
        objectName: "manualDateButton"
        Layout.fillWidth: true
        iconName: "calendar_today"
        text: manual.dateText
        onClicked: Ui.pickDate(sheet, manual.date, day => { if (day) manual.chooseDate(day) })
    }
    FieldLabel { text: Localization.t("timer.note") }
    LimitedTextArea {
        objectName: "manualNoteField"
        Layout.fillWidth: true
        minimumLines: 1
        maximumLines: 2
        showCounter: false
        id: manualNote
        text: manual.note
        Connections {
            target: manualNote.area
            function onTextChanged() { if (manualNote.area.text !== manual.note) manual.note = manualNote.area.text }
        }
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
            objectName: "manualBillable"
            Accessible.name: Localization.t("timer.billable")
            checked: manual.billable
            onToggled: manual.billable = checked
        }
    }
    FilledButton {
        id: saveButton
        objectName: "manualSave"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        enabled: !manual.busy
        busy: manual.busy
        onClicked: manual.save()
    }
    TextButton {
        objectName: "manualDelete"
        visible: !manual.isNew
        Layout.alignment: Qt.AlignHCenter
        iconName: "delete_outline"
        textColor: "#C2410C"
        text: Localization.t("common.delete")
        onClicked: Ui.confirmDelete(sheet, "", yes => { if (yes) manual.remove() })
    }
}
