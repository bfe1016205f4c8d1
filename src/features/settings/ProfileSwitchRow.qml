import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The second-factor row. The switch only shows the session's state: a click
// asks for the other value and the switch moves once the account has changed.
TapRow {
    id: row
    property bool switchOn: false
    signal switchRequested(bool wanted)

    onClicked: row.switchRequested(!row.switchOn)
    FocusRing { anchors.margins: 1; radius: 8; shown: row.visualFocus }

    contentItem: RowLayout {
        spacing: 12
        AppIcon { name: "verified_user"; color: AppTheme.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: Localization.t("settings.two_factor")
                role: AppText.BodyLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                text: Localization.t("settings.two_factor_sub")
                role: AppText.Caption
                color: AppTheme.alpha(AppTheme.onSurface, 60)
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: "twoFactorSwitch"
            Accessible.name: Localization.t("settings.two_factor")
            Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(row)
            checkable: false
            focusPolicy: Qt.NoFocus
            checked: row.switchOn
            onClicked: row.switchRequested(!row.switchOn)
        }
    }
}
