import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings.Types

// About the developer: who made the app and how to reach them.
AppSheet {
    id: sheet
    objectName: "aboutSheet"

    title: Localization.t("settings.about_developer")

    SettingsScreenPresenter { id: about }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 72
        implicitHeight: 72
        radius: 20
        color: AppTheme.primary
        AppText {
            anchors.centerIn: parent
            text: about.productLetter
            role: AppText.Display
            font.bold: true
            color: "white"
        }
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.t("settings.developer_name")
        font: AppTheme.titleMedium
        color: AppTheme.onSurface
    }
    BodyText {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.t("settings.developer_role")
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
    }
    SettingsCard {
        SettingsRow {
            objectName: "developerContact"
            iconName: "email"
            title: Localization.t("settings.developer_contact")
            subtitle: about.supportEmail
            chevron: false
            onClicked: about.openSupportMail()
            AppIcon {
                name: "open_in_new"
                size: 18
                color: AppTheme.onSurfaceVariant
            }
        }
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: about.aboutFooter
        font: AppTheme.labelSmall
        color: AppTheme.alpha(AppTheme.onSurface, 40)
    }
}
