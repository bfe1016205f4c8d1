import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The one-time question whether to send reminders; closes with true or false.
AppSheet {
    id: sheet
    title: Localization.t("reminders.prompt_title")

    BodyText {
        Layout.fillWidth: true
        text: Localization.t("reminders.prompt_body")
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    FilledButton {
        objectName: "remindersAccept"
        Layout.fillWidth: true
        iconName: "notifications"
        text: Localization.t("reminders.prompt_accept")
        onClicked: Ui.closeSheet(sheet, true)
    }
    TextButton {
        objectName: "remindersLater"
        Layout.fillWidth: true
        text: Localization.t("reminders.prompt_later")
        onClicked: Ui.closeSheet(sheet, false)
    }
}
