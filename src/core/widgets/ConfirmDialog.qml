import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A yes/no question without a title. Closing any other way than the
// confirming button answers false.
AppDialog {
    id: dialog

    property string message
    property string actionLabel: Localization.t("common.done")
    property bool destructive: false

    reply: false
    defaultButton: acceptButton

    width: parent ? Math.min(420, parent.width - 48) : 420
    padding: 24
    topPadding: 24
    bottomPadding: 16

    contentItem: BodyText {
        objectName: "confirmMessage"
        text: dialog.message
        font: AppTheme.bodyLarge
        color: AppTheme.onSurface
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    footer: DialogButtons {
        TextButton {
            objectName: "confirmCancel"
            text: Localization.t("common.cancel")
            onClicked: dialog.close()
        }
        FilledButton {
            id: acceptButton
            objectName: "confirmAccept"
            text: dialog.actionLabel
            fillColor: dialog.destructive ? AppTheme.error : AppTheme.primary
            textColor: dialog.destructive ? AppTheme.onError : AppTheme.onPrimary
            onClicked: dialog.answer(true)
        }
    }
}
