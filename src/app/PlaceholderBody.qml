import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The body of a screen that is still being built: its title and a short note.
Item {
    id: body
    property string title
    property string iconName: "construction"

    // Centred in whatever layout holds it, sheets included.
    Layout.fillWidth: true

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(body.width - 48, 420)
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: body.iconName
            size: 40
            color: AppTheme.primary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: body.title
            font: AppTheme.titleLarge
            color: AppTheme.onSurface
        }
        BodyText {
            Layout.fillWidth: true
            text: Localization.t("common.coming_soon")
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
