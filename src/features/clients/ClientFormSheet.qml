import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Clients.Types

// One client, new or edited. Closes with the saved client's uuid; closed
// any other way it answers nothing.
AppSheet {
    id: sheet
    objectName: "clientFormSheet"
    primaryAction: saveButton

    // The edited client's uuid; empty for a new one.
    property string existing

    title: form.isNew ? Localization.t("clients.new") : Localization.t("clients.edit")

    ClientFormController {
        id: form
        existing: sheet.existing
        onSaved: Ui.closeSheet(sheet, form.uuid)
        onCloseRequested: Ui.closeSheet(sheet, undefined)
    }
    ReportToasts { source: form }

    // After the sheet has opened: focus set before that does not stay.
    Timer {
        interval: 0
        running: form.isNew
        onTriggered: nameField.forceActiveFocus()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("clients.name") }
        AppTextField {
            id: nameField
            objectName: "clientNameField"
            Layout.fillWidth: true
            text: form.name
            onTextEdited: form.name = text
            onAccepted: form.save()
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("clients.company") }
        AppTextField {
            objectName: "clientCompanyField"
            Layout.fillWidth: true
            text: form.company
            onTextEdited: form.company = text
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("clients.phone") }
            AppTextField {
                objectName: "clientPhoneField"
                Layout.fillWidth: true
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignLeft
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: form.phone
                onTextEdited: form.phone = text
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("clients.email") }
            AppTextField {
                objectName: "clientEmailField"
                Layout.fillWidth: true
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignLeft
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: form.email
                onTextEdited: form.email = text
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("clients.notes") }
        LimitedTextArea {
            objectName: "clientNotesField"
            Layout.fillWidth: true
            minimumLines: 1
            maximumLines: 3
            showCounter: false
            text: form.notes
            onTextChanged: form.notes = text
        }
    }
    FilledButton {
        id: saveButton
        objectName: "clientSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        onClicked: form.save()
    }
}
