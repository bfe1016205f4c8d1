import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings.Types

// The account's server storage: used of the limit with a bar, or unlimited.
Rectangle {
    id: card
    objectName: "storageCard"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 20
    color: AppTheme.card
    border.color: AppTheme.hairline
    border.width: 1

    StorageCardPresenter { id: storage }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon { name: "cloud"; color: AppTheme.primary }
            Text {
                Layout.fillWidth: true
                text: Localization.t("settings.storage")
                font: AppTheme.titleSmall
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            IconButton {
                objectName: "storageRefresh"
                iconName: "refresh"
                iconSize: 18
                tip: Localization.t("common.retry")
                onClicked: storage.refresh()
            }
        }
        ProgressBar {
            objectName: "storageLoading"
            Layout.fillWidth: true
            implicitHeight: 8
            visible: storage.status === StorageCardPresenter.Loading
            indeterminate: true
        }
        BodyText {
            objectName: "storageError"
            Layout.fillWidth: true
            visible: storage.status === StorageCardPresenter.Failed
            text: Localization.t("common.error_network")
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        BodyText {
            objectName: "storageUsage"
            Layout.fillWidth: true
            visible: storage.status === StorageCardPresenter.Ready
            text: storage.usageText
            font: AppTheme.bodyMedium
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            objectName: "storageBar"
            Layout.fillWidth: true
            implicitHeight: 8
            visible: storage.status === StorageCardPresenter.Ready && !storage.unlimited
            radius: 4
            color: AppTheme.alpha(AppTheme.onSurface, 10)
            Rectangle {
                objectName: "storageBarFill"
                width: parent.width * storage.ratio
                height: parent.height
                radius: 4
                x: card.LayoutMirroring.enabled ? parent.width - width : 0
                color: storage.nearlyFull ? AppTheme.error : AppTheme.primary
            }
        }
        BodyText {
            objectName: "storageHint"
            Layout.fillWidth: true
            visible: storage.status === StorageCardPresenter.Ready
            text: storage.hintText
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}
