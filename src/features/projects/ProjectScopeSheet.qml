import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// Adds or edits a scope change; the status is left to the section's buttons.
AppSheet {
    id: sheet
    objectName: "scopeSheet"
    primaryAction: saveButton

    property string projectUuid
    property string existing

    title: form.isNew ? Localization.t("scope.new") : Localization.t("scope.edit")

    ScopeFormController {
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
        FieldLabel { text: Localization.t("scope.name") }
        AppTextField {
            id: nameField
            objectName: "scopeNameField"
            Layout.fillWidth: true
            text: form.name
            onTextEdited: form.name = text
        }
        // A new change's name takes the focus once the sheet shows.
        Timer {
            interval: 0
            running: form.isNew
            onTriggered: nameField.forceActiveFocus()
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("scope.description") }
        LimitedTextArea {
            objectName: "scopeDescriptionField"
            Layout.fillWidth: true
            text: form.description
            onTextChanged: form.description = text
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        // Two equal halves however long their labels: a label wraps.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 0
            spacing: 6
            FieldLabel {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Localization.t("scope.extra_cost") + " (" + Localization.t("common.toman") + ")"
            }
            MoneyField {
                objectName: "scopeCostField"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignLeft
                text: form.extraCost
                Component.onCompleted: lastText = text
                onTextChanged: form.extraCost = text
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 0
            spacing: 6
            FieldLabel {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Localization.t("scope.extra_days")
            }
            IntField {
                objectName: "scopeDaysField"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                maxDigits: 4
                persianDigits: Localization.rtl
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignLeft
                text: form.extraDays
                onTextChanged: form.extraDays = text
            }
        }
    }
    FilledButton {
        id: saveButton
        objectName: "scopeSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        onClicked: form.save()
    }
}
