import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// A timer already runs: keep it as an entry, drop it, or start nothing.
// Answers "save", "discard" or nothing.
AppDialog {
    id: dialog
    objectName: "timerRunningDialog"

    property string message

    title: Localization.t("timer.already_running")
    defaultButton: saveButton
    width: parent ? Math.min(460, parent.width - 48) : 460
    padding: 24

    contentItem: BodyText {
        objectName: "timerRunningMessage"
        text: dialog.message
        wrapMode: Text.Wrap
        font: AppTheme.bodyLarge
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    footer: DialogButtons {
        TextButton {
            objectName: "timerRunningCancel"
            text: Localization.t("common.cancel")
            onClicked: dialog.close()
        }
        TextButton {
            objectName: "timerDiscardAndStart"
            text: Localization.t("timer.discard_and_start")
            onClicked: dialog.answer("discard")
        }
        FilledButton {
            id: saveButton
            objectName: "timerSaveAndStart"
            text: Localization.t("timer.save_and_start")
            onClicked: dialog.answer("save")
        }
    }
}
