import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// Keeps a project's terms under a name; a name already in use is replaced.
AppSheet {
    id: sheet
    objectName: "templateNamingSheet"
    primaryAction: saveButton

    property string projectUuid

    title: Localization.t("projects.save_as_template")

    TemplateNamingFormController {
        id: naming
        projectUuid: sheet.projectUuid
        onSaved: Ui.closeSheet(sheet, true)
        onCloseRequested: Ui.closeSheet(sheet, undefined)
    }
    ReportToasts { source: naming }

    AppText {
        Layout.fillWidth: true
        text: Localization.t("projects.template_hint")
        role: AppText.BodySmall
        color: AppTheme.alpha(AppTheme.onSurface, 60)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("projects.template_name") }
        AppTextField {
            id: nameField
            objectName: "templateNameField"
            Layout.fillWidth: true
            text: naming.name
            onTextEdited: naming.name = text
            onAccepted: naming.save()
        }
        // The field takes the focus only once the sheet shows.
        Timer {
            interval: 0
            running: true
            onTriggered: nameField.forceActiveFocus()
        }
    }
    FilledButton {
        id: saveButton
        objectName: "templateSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        onClicked: naming.save()
    }
}
