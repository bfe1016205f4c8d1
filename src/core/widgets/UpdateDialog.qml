import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// Announces a newer version. Shown while UpdateChecker.dialogVisible; a
// forced update cannot be dismissed, and its other action quits the app.
Dialog {
    id: dialog

    parent: Overlay.overlay
    modal: true
    visible: UpdateChecker.dialogVisible
    anchors.centerIn: parent
    width: parent ? Math.min(440, parent.width - 48) : 440
    padding: 24
    topPadding: 24
    bottomPadding: 16
    closePolicy: UpdateChecker.forceUpdate ? Popup.NoAutoClose
                                          : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: AppTheme.alpha("#000000", 40) }

    background: Rectangle {
        radius: 20
        color: AppTheme.card
    }

    header: RowLayout {
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true
        spacing: 12
        Rectangle {
            Layout.leftMargin: 24
            Layout.topMargin: 24
            width: 44
            height: 44
            radius: 12
            color: AppTheme.alpha(AppTheme.primary, 15)
            AppIcon {
                anchors.centerIn: parent
                name: "system_update"
                color: AppTheme.primary
            }
        }
        Text {
            Layout.topMargin: 24
            Layout.fillWidth: true
            text: Localization.t("update.title")
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(20 * AppTheme.textScale)
            font.weight: Font.Bold
            color: AppTheme.onSurface
            elide: Text.ElideRight
        }
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true
        spacing: 10
        Text {
            objectName: "updateVersion"
            Layout.fillWidth: true
            text: UpdateChecker.versionText
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(15 * AppTheme.textScale)
            font.weight: Font.Bold
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "updateMessage"
            Layout.fillWidth: true
            text: UpdateChecker.messageText
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(14 * AppTheme.textScale)
            color: AppTheme.onSurface
            opacity: 0.75
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            objectName: "updateForceNote"
            visible: UpdateChecker.forceUpdate
            Layout.fillWidth: true
            implicitHeight: note.implicitHeight + 20
            radius: 12
            color: AppTheme.alpha(AppTheme.primary, 12)
            Text {
                id: note
                anchors.fill: parent
                anchors.margins: 10
                text: Localization.t("update.force_note")
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                color: AppTheme.primary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    footer: RowLayout {
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "updateExit"
            visible: UpdateChecker.forceUpdate
            text: Localization.t("update.exit")
            onClicked: UpdateChecker.exitApp()
        }
        TextButton {
            objectName: "updateLater"
            visible: !UpdateChecker.forceUpdate
            text: Localization.t("update.later")
            onClicked: UpdateChecker.later()
        }
        FilledButton {
            objectName: "updateNow"
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            iconName: "download"
            text: Localization.t("update.now")
            enabled: UpdateChecker.hasLink
            onClicked: UpdateChecker.openDownload()
        }
    }

    // Escape or a tap outside (only possible when not forced).
    // Registered while open, as the app's other dialogs are: the page under
    // it takes no tap and is not heard.
    onOpened: PopupRegistry.opened(dialog, contentItem.parent)
    onClosed: {
        PopupRegistry.closed(dialog)
        UpdateChecker.dismiss()
    }
}
