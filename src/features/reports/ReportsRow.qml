import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One row of a report section on the card surface, or the section's hint
// when it has no rows. Rows do nothing when tapped.
Item {
    id: row

    required property string title
    required property string sub
    required property string trailing
    required property string iconName
    required property string accent
    required property string trailingAccent
    required property bool hint
    required property bool first

    readonly property color tone: toneOf(accent)

    function toneOf(name) {
        return name === "primary" ? AppTheme.primary
             : name === "faded" ? AppTheme.alpha(AppTheme.onSurface, 55)
             : name
    }

    implicitHeight: hint ? 40 : 56

    BodyText {
        visible: row.hint
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        text: row.title
        font: AppTheme.bodyMedium
        color: AppTheme.alpha(AppTheme.onSurface, 50)
        horizontalAlignment: Text.AlignLeft
    }
    Rectangle {
        visible: !row.hint
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        color: AppTheme.card
        Rectangle {
            visible: !row.first
            width: parent.width
            height: 1
            color: AppTheme.hairline
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            AppIcon { name: row.iconName; size: 20; color: row.tone }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                AppText {
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    role: AppText.Body
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                BodyText {
                    visible: row.sub !== ""
                    Layout.fillWidth: true
                    text: row.sub
                    elide: Text.ElideRight
                    font: AppTheme.bodySmall
                    color: AppTheme.alpha(AppTheme.onSurface, 55)
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Text {
                text: row.trailing
                font: AppTheme.labelLarge
                color: row.toneOf(row.trailingAccent)
            }
        }
    }
}
