pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects.Types

// Every file of the project's tasks, under their list; a file is deleted
// after the question.
ColumnLayout {
    id: section

    required property ProjectFilesModel files
    // The page the question is asked on.
    required property Item page

    spacing: 8

    Item { implicitHeight: 4 }
    SectionHeader {
        Layout.fillWidth: true
        title: Localization.t("projects.tab_files")
    }
    AppText {
        objectName: "filesHint"
        Layout.fillWidth: true
        text: section.files.count === 0 ? Localization.t("projects.files_empty_sub") : section.files.summary
        role: AppText.BodySmall
        font.weight: section.files.count === 0 ? Font.Normal : Font.DemiBold
        lineHeight: section.files.count === 0 ? 1.8 : 1.0
        wrapMode: Text.Wrap
        color: AppTheme.alpha(AppTheme.onSurface, 55)
        horizontalAlignment: Text.AlignLeft
    }
    Repeater {
        model: section.files
        AttachmentTile {
            required attachment
            required caption
            required property string uuid
            required property string taskUuid
            objectName: "file-" + uuid
            Layout.fillWidth: true
            deletable: true
            onDeleteRequested: Ui.confirmDelete(section.page, "", yes => {
                if (yes) section.files.removeFile(taskUuid, uuid)
            })
        }
    }
    // Room for the add button.
    Item { implicitHeight: 80 }
}
