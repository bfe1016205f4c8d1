import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One row of a settings card: an icon, a title with an optional subtitle,
// and whatever the row puts at its end (a chevron by default).
TapRow {
    id: row

    property string iconName: "circle"
    property string title
    property string subtitle
    property bool chevron: true
    property bool indented: false
    default property alias trailing: trailingHolder.data

    Accessible.name: row.title
    Accessible.description: row.subtitle
    Layout.fillWidth: true
    leftPadding: indented ? 52 : 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    background: Rectangle {
        color: row.down ? AppTheme.alpha(AppTheme.onSurface, 8)
                        : row.hovered ? AppTheme.alpha(AppTheme.onSurface, 4) : "transparent"
        FocusRing { anchors.margins: 1; radius: 8; shown: row.visualFocus }
    }

    contentItem: RowLayout {
        spacing: 14
        AppIcon {
            name: row.iconName
            color: AppTheme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            BodyText {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            BodyText {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        Row {
            id: trailingHolder
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
        }
        AppIcon {
            visible: row.chevron
            name: Localization.rtl ? "chevron_left" : "chevron_right"
            color: AppTheme.onSurfaceVariant
        }
    }
}
