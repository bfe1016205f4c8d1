import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One invoice that can take the surplus: number, client and date, and what it
// still needs.
CardButton {
    id: tile
    objectName: "surplusTargetTile"

    property string number
    property string subtitle
    property string remainingText

    signal chosen

    hoverEnabled: true
    implicitWidth: 360
    implicitHeight: row.implicitHeight + 24
    onClicked: tile.chosen()

    background: Rectangle {
        radius: 14
        color: tile.down ? AppTheme.alpha(AppTheme.onSurface, 8)
             : tile.hovered ? AppTheme.alpha(AppTheme.onSurface, 4) : AppTheme.card
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? AppTheme.primary : AppTheme.hairline
    }
    contentItem: Item {
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "targetNumber"
                    Layout.fillWidth: true
                    text: tile.number
                    role: AppText.BodyLarge
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                AppText {
                    objectName: "targetSubtitle"
                    Layout.fillWidth: true
                    text: tile.subtitle
                    role: AppText.Caption
                    color: AppTheme.alpha(AppTheme.onSurface, 55)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }
            ColumnLayout {
                spacing: 2
                AppText {
                    Layout.alignment: Qt.AlignRight
                    text: Localization.t("finance.remaining")
                    role: AppText.LabelSmall
                    color: AppTheme.onSurfaceVariant
                }
                AppText {
                    objectName: "targetRemaining"
                    Layout.alignment: Qt.AlignRight
                    text: tile.remainingText
                    role: AppText.BodyLarge
                    font.weight: Font.DemiBold
                    color: "#F59E0B"
                }
            }
        }
    }
}
