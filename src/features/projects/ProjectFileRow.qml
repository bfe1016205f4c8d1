import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// One file of the project's tasks: its name, size and task, and delete.
Rectangle {
    id: row
    required property string uuid
    required property string taskUuid
    required property string name
    required property string sizeText
    required property string caption

    signal deleteRequested

    objectName: "file-" + uuid
    implicitHeight: content.implicitHeight + 20
    radius: 12
    color: AppTheme.surfaceContainer

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        AppIcon { name: "description"; size: 22; color: AppTheme.alpha(AppTheme.onSurface, 60) }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.name
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                text: row.sizeText + " \u00B7 " + row.caption
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        IconButton {
            objectName: "fileDeleteButton"
            iconName: "delete_outline"
            tip: Localization.t("common.delete")
            onClicked: row.deleteRequested()
        }
    }
}
