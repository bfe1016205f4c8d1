import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Security

// The app-lock sheet: the PIN lock on or off, a new PIN, biometrics.
AppSheet {
    id: sheet
    objectName: "appLockSheet"

    // Asked once when the sheet opened.
    property bool biometricsAvailable: false

    title: Localization.t("security.app_lock")

    AppLockSettingsFormController {
        id: lock
        biometricsAvailable: sheet.biometricsAvailable
        onPinRequested: title => Ui.showAppSheet(sheet, pinSheet, {title: title}, pin => lock.answerPin(pin))
    }
    ReportToasts { source: lock }
    Component { id: pinSheet; PinSheet {} }

    BodyText {
        Layout.fillWidth: true
        text: Localization.t("security.app_lock_hint")
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    SettingsCard {
        SettingsSwitchRow {
            objectName: "lockEnable"
            iconName: "lock"
            title: Localization.t("security.enable")
            isOn: lock.enabled
            onSwitched: lock.toggleEnabled()
        }
        SettingsDivider { visible: lock.enabled }
        SettingsRow {
            objectName: "lockChangePin"
            visible: lock.enabled
            iconName: "pin"
            title: Localization.t("security.change_pin")
            onClicked: lock.changePin()
        }
        SettingsDivider { visible: lock.showBiometrics }
        SettingsSwitchRow {
            objectName: "lockBiometrics"
            visible: lock.showBiometrics
            iconName: "fingerprint"
            title: Localization.t("security.biometrics")
            subtitle: Localization.t("security.biometrics_sub")
            isOn: lock.biometrics
            onSwitched: lock.toggleBiometrics()
        }
    }
}
