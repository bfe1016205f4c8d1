// The file tiles are this section's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The task's files: one tile each, the add button, the size hint. The
// list goes back through changed(); the form saves it with the task.
ColumnLayout {
    id: section
    objectName: "taskAttachmentsSection"

    property string uuid
    property var attachments: []
    signal changed(var list)

    spacing: 6

    TaskAttachmentsPresenter {
        id: presenter
        uuid: section.uuid
        attachments: section.attachments
        onChanged: list => section.changed(list)
        onFailed: key => Ui.showSnack(section, presenter.toastText(key))
    }

    FieldLabel { text: Localization.t("tasks.attachments") }
    Repeater {
        model: section.attachments
        AttachmentTile {
            id: tile
            required property var modelData
            Layout.fillWidth: true
            attachment: modelData
            deletable: true
            onDeleteRequested: Ui.confirmDelete(section, "", yes => { if (yes) presenter.remove(tile.modelData.uuid) })
        }
    }
    OutlinedButton {
        objectName: "addFileButton"
        Layout.fillWidth: true
        enabled: !presenter.busy
        iconName: presenter.busy ? "" : "attach_file"
        text: Localization.t(presenter.busy ? "tasks.attachment_uploading" : "tasks.add_file")
        onClicked: presenter.pick()
        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: 18
            height: 18
            running: presenter.busy
            visible: running
        }
    }
    BodyText {
        Layout.fillWidth: true
        text: Localization.t("tasks.attachment_hint", {mb: Formats.number(10)})
        wrapMode: Text.Wrap
        font: AppTheme.bodySmall
        color: AppTheme.alpha(AppTheme.onSurface, 50)
        horizontalAlignment: Text.AlignLeft
    }
}
