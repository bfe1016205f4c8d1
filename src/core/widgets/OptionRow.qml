import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// One row of a picker sheet: the label (bold when current), an optional
// subtitle and a check mark on the current row.
TapRow {
    id: row

    property string label
    property string subtitle
    property bool current: false

    implicitHeight: subtitle !== "" ? 60 : 48
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true

    contentItem: RowLayout {
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                objectName: "optionLabel"
                Layout.fillWidth: true
                text: row.label
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(15 * AppTheme.textScale)
                font.weight: row.current ? Font.Bold : Font.Normal
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            BodyText {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon {
            visible: row.current
            name: "check"
            size: 20
            color: AppTheme.primary
        }
    }
    background: Rectangle {
        radius: 14
        color: row.down ? AppTheme.alpha(AppTheme.onSurface, 10)
                        : row.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
        FocusRing { anchors.margins: 1; radius: 13; shown: row.visualFocus }
    }
}
