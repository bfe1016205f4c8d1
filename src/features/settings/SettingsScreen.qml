import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings

// Tab 4 ("more"): the profile card, links to the other screens, storage,
// the application settings, about and sign-out.
Item {
    id: root
    objectName: "settingsScreen"

    SettingsScreenPresenter {
        id: settings
        onNotice: (message, duration) => Ui.showSnack(root, message, {duration: duration})
        onDeniedNotice: (message, actionLabel, duration) => Ui.showSnack(root, message, {actionLabel: actionLabel, duration: duration, onAction: () => settings.openSystemSettings()})
    }
    AppLockSettingsOpener {
        id: lockOpener
        onReady: available => Routes.open("security.app-lock-settings", root, {biometricsAvailable: available})
    }

    Component { id: profilePage; ProfileScreen {} }
    Component { id: aboutSheet; AboutSheet {} }

    function open(page) { Ui.pushPage(root, page) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
                    implicitHeight: 64
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.surface }
            // Over the settings column, not the page's wider body.
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: list.x
                width: list.width
                text: Localization.t("settings.title")
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
        }

        Flickable {
            id: flick
            objectName: "settingsFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: list.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: list
                x: Math.max(16, (flick.width - 720) / 2)
                y: 16
                width: Math.min(720, flick.width - 32)
                spacing: 12

                // The profile card.
                TapRow {
                    id: profileCard
                    objectName: "profileCard"
                    Layout.fillWidth: true
                    padding: 16
                    onClicked: root.open(profilePage)
                    background: Rectangle {
                        radius: 20
                        color: AppTheme.card
                        border.color: AppTheme.hairline
                        border.width: 1
                        FocusRing { radius: 23; shown: profileCard.visualFocus }
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        Rectangle {
                            implicitWidth: 52
                            implicitHeight: 52
                            radius: 14
                            color: AppTheme.primary
                            AppText {
                                objectName: "avatarLetter"
                                anchors.centerIn: parent
                                text: settings.avatarLetter
                                textFormat: Text.PlainText
                                role: AppText.HeadlineSmall
                                font.bold: true
                                color: "white"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "profileName"
                                Layout.fillWidth: true
                                text: settings.fullName
                                textFormat: Text.PlainText
                                font: AppTheme.titleMedium
                                color: AppTheme.onSurface
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                            BodyText {
                                objectName: "profileSubtitle"
                                Layout.fillWidth: true
                                text: settings.profileSubtitle
                                textFormat: Text.PlainText
                                font: AppTheme.bodySmall
                                color: AppTheme.onSurfaceVariant
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        AppIcon {
                            name: Localization.rtl ? "chevron_left" : "chevron_right"
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }

                SectionHeader { Layout.fillWidth: true; title: Localization.t("settings.section_general") }
                SettingsCard {
                    SettingsRow { objectName: "openClients"; iconName: "people"; title: Localization.t("settings.clients"); onClicked: Routes.open("clients.screen", root) }
                    SettingsDivider {}
                    SettingsRow { objectName: "openCalendar"; iconName: "event_note"; title: Localization.t("settings.calendar"); onClicked: Routes.open("calendar.screen", root) }
                    SettingsDivider {}
                    SettingsRow { objectName: "openNotes"; iconName: "sticky_note_2"; title: Localization.t("settings.notes"); onClicked: Routes.open("notes.screen", root) }
                    SettingsDivider {}
                    SettingsRow { objectName: "openReports"; iconName: "insert_chart"; title: Localization.t("reports.title"); onClicked: Routes.open("reports.screen", root) }
                    SettingsDivider {}
                    SettingsRow { objectName: "openSupport"; iconName: "support_agent"; title: Localization.t("support.title"); onClicked: Routes.open("support.tickets", root) }
                }

                SectionHeader { Layout.fillWidth: true; title: Localization.t("settings.storage") }
                StorageCard {}

                SectionHeader { Layout.fillWidth: true; title: Localization.t("settings.title") }
                SettingsCard {
                    SettingsRow {
                        objectName: "languageRow"
                        iconName: "language"
                        // The language's own name, then a small chevron toward the start.
                        chevron: false
                        title: Localization.t("settings.language")
                        onClicked: Ui.showOptionSheet(root, Localization.t("settings.language"), settings.languageCodes,
                                                      settings.language, code => settings.languageLabel(code),
                                                      picked => settings.chooseLanguage(picked))
                        BodyText {
                            objectName: "languageName"
                            anchors.verticalCenter: parent.verticalCenter
                            text: settings.languageName
                            font: AppTheme.bodyMedium
                            color: AppTheme.onSurfaceVariant
                        }
                        AppIcon {
                            objectName: "languageChevron"
                            anchors.verticalCenter: parent.verticalCenter
                            name: Localization.rtl ? "chevron_right" : "chevron_left"
                            size: 18
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    SettingsDivider {}
                    SettingsRow {
                        objectName: "themeRow"
                        iconName: "dark_mode"
                        title: Localization.t("settings.theme")
                        chevron: false
                        ThemeSegments {
                            objectName: "themeSegments"
                            index: settings.themeIndex
                            onSelected: index => settings.setTheme(index)
                        }
                    }
                    SettingsDivider {}
                    SettingsSwitchRow {
                        objectName: "remindersRow"
                        iconName: "notifications"
                        title: Localization.t("settings.reminders")
                        subtitle: Localization.t("settings.reminders_sub")
                        isOn: settings.remindersOn
                        onSwitched: wanted => settings.setReminders(wanted)
                    }
                    SettingsRow {
                        objectName: "reminderTimeRow"
                        visible: settings.remindersOn
                        indented: true
                        iconName: "schedule"
                        title: Localization.t("settings.reminder_time")
                        subtitle: Localization.t("settings.reminder_time_sub")
                        chevron: false
                        onClicked: Ui.pickTime(root, settings.reminderHour, settings.reminderMinute,
                                               picked => settings.pickedReminderTime(picked))
                        AppText {
                            objectName: "reminderTimeText"
                            text: settings.reminderTimeText
                            role: AppText.BodyLarge
                            font.bold: true
                            color: AppTheme.onSurface
                        }
                    }
                    SettingsRow {
                        objectName: "reminderTestRow"
                        visible: settings.remindersOn
                        indented: true
                        iconName: "notifications_active"
                        title: Localization.t("settings.reminder_test")
                        subtitle: Localization.t("settings.reminder_test_sub")
                        chevron: false
                        onClicked: settings.sendTestReminder()
                        AppIcon { name: "send"; size: 20; color: AppTheme.primary; followsReading: true }
                    }
                    SettingsDivider {}
                    SettingsRow {
                        objectName: "appLockRow"
                        iconName: "lock"
                        title: Localization.t("security.app_lock")
                        subtitle: settings.appLockStatus
                        onClicked: lockOpener.open()
                    }
                }

                SettingsCard {
                    SettingsRow { objectName: "aboutRow"; iconName: "code"; title: Localization.t("settings.about_developer"); onClicked: Ui.showAppSheet(root, aboutSheet, {}) }
                    SettingsDivider {}
                    SettingsRow {
                        objectName: "signOut"
                        iconName: "logout"
                        title: Localization.t("auth.logout")
                        onClicked: Ui.confirm(root, Localization.t("settings.logout_confirm"), {}, ok => settings.logoutAnswered(ok === true))
                    }
                }

                // A layout of texts is never wider than they are: centre it whole.
                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    spacing: 2
                    AppText {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Korvalt"
                        role: AppText.BodyLarge
                        font.bold: true
                        color: AppTheme.alpha(AppTheme.onSurface, 45)
                    }
                    Text {
                        objectName: "versionText"
                        Layout.alignment: Qt.AlignHCenter
                        text: settings.versionText
                        font: AppTheme.labelSmall
                        color: AppTheme.alpha(AppTheme.onSurface, 45)
                    }
                }
            }
        }
    }
}
