import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Notes.Types

// One note, new or edited. The pin and the project reach the store only
// through the save button; closing the sheet otherwise writes nothing.
AppSheet {
    id: sheet
    objectName: "noteEditorSheet"
    primaryAction: saveButton

    // The edited note's uuid; empty for a new one.
    property string existing

    title: editor.isNew ? Localization.t("notes.new") : Localization.t("notes.edit")

    NoteFormController {
        id: editor
        existing: sheet.existing
        onSaved: Ui.closeSheet(sheet, editor.uuid)
    }
    ReportToasts { source: editor }

    // After the sheet has opened: focus set before that does not stay.
    Timer {
        interval: 0
        running: editor.isNew
        onTriggered: titleField.forceActiveFocus()
    }

    actions: [
        IconButton {
            objectName: "notePinButton"
            tip: Localization.t("notes.pin")
            iconName: "push_pin"
            iconColor: editor.pinned ? AppTheme.primary : AppTheme.onSurfaceVariant
            contentItem: AppIcon {
                name: "push_pin"
                size: 22
                iconFamily: editor.pinned ? "Material Icons Round" : "Material Icons Outlined"
                color: editor.pinned ? AppTheme.primary : AppTheme.onSurfaceVariant
            }
            checkable: true
            checked: editor.pinned
            Accessible.name: Localization.t("notes.pin")
            onClicked: editor.pinned = !editor.pinned
        }
    ]

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("notes.note_title") }
        AppTextField {
            id: titleField
            objectName: "noteTitleField"
            Layout.fillWidth: true
            text: editor.title
            onTextEdited: editor.title = text
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("tasks.project") }
        SearchablePicker {
            objectName: "noteProjectPicker"
            Layout.fillWidth: true
            title: Localization.t("tasks.project")
            options: editor.projectOptions
            value: editor.projectUuid
            onPicked: value => editor.projectUuid = value
        }
    }
    LimitedTextArea {
        objectName: "noteBodyField"
        Layout.fillWidth: true
        placeholderText: Localization.t("notes.body")
        maxLength: editor.bodyLimit
        minimumLines: 4
        maximumLines: 12
        showCounter: false
        text: editor.body
        onTextChanged: editor.body = text
    }
    FilledButton {
        id: saveButton
        objectName: "noteSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        onClicked: editor.save()
    }
}
