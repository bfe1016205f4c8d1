import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// Adds or edits a milestone: name, amount and due date. The status moves
// only by the card's button.
AppSheet {
    id: sheet
    objectName: "milestoneSheet"
    primaryAction: saveButton

    property string projectUuid
    property string existing

    title: form.isNew ? Localization.t("milestones.new") : Localization.t("milestones.edit")

    MilestoneFormController {
        id: form
        projectUuid: sheet.projectUuid
        existing: sheet.existing
        onSaved: Ui.closeSheet(sheet, true)
        onCloseRequested: Ui.closeSheet(sheet, undefined)
    }
    ReportToasts { source: form }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("milestones.name") }
        AppTextField {
            id: nameField
            objectName: "milestoneNameField"
            Layout.fillWidth: true
            text: form.name
            onTextEdited: form.name = text
            onAccepted: form.save()
        }
        // A new milestone's name takes the focus once the sheet shows.
        Timer {
            interval: 0
            running: form.isNew
            onTriggered: nameField.forceActiveFocus()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("milestones.amount") + " (" + Localization.t("common.toman") + ")" }
            MoneyField {
                objectName: "milestoneAmountField"
                Layout.fillWidth: true
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignLeft
                text: form.amount
                Component.onCompleted: lastText = text
                onTextChanged: form.amount = text
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("milestones.due") }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                OutlinedButton {
                    objectName: "milestoneDueButton"
                    Layout.fillWidth: true
                    iconName: "event"
                    text: form.dueText
                    onClicked: Ui.pickDate(sheet, form.dueDate, picked => { if (picked !== undefined) form.dueDate = picked })
                }
                IconButton {
                    objectName: "milestoneDueClear"
                    visible: form.dueDate !== undefined && form.dueDate !== null
                    iconName: "close"
                    iconSize: 18
                    tip: Localization.t("common.clear")
                    onClicked: form.dueDate = null
                }
            }
        }
    }
    FilledButton {
        id: saveButton
        objectName: "milestoneSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        onClicked: form.save()
    }
}
