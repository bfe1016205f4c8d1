import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One figure of the report: icon on a light tint, value, caption.
AppCard {
    id: root

    property string iconName
    property string label
    property string value
    property color valueColor: AppTheme.onSurface

    padding: 14
    implicitWidth: 120
    implicitHeight: 72

    RowLayout {
        width: parent.width
        height: parent.height
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 12
            color: AppTheme.alpha(AppTheme.primary, 10)
            AppIcon { anchors.centerIn: parent; name: root.iconName; color: AppTheme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            FitLine {
                Layout.fillWidth: true
                text: root.value
                baseSize: 18 * AppTheme.textScale
                minFontSize: 11 * AppTheme.textScale
                font.weight: Font.Black
                color: root.valueColor
            }
            BodyText {
                Layout.fillWidth: true
                text: root.label
                elide: Text.ElideRight
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
