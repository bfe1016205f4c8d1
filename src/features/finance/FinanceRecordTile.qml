import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// An income or expense row of the finance lists: a tinted icon, the amount,
// a one-line description and the short date. A tap opens its form.
AbstractButton {
    id: tile
    objectName: "financeRecordTile"

    property string title
    property string subtitle
    property string trailing
    property string titleColor
    property string tileColor: "#1DB954"
    property string iconName

    signal opened

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: row.implicitHeight + 22
    onClicked: tile.opened()

    background: Rectangle {
        radius: 16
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
            anchors.leftMargin: 12
            anchors.rightMargin: 14
            spacing: 12
            Rectangle {
                implicitWidth: 42
                implicitHeight: 42
                radius: 13
                color: Qt.rgba(Qt.color(tile.tileColor).r, Qt.color(tile.tileColor).g, Qt.color(tile.tileColor).b, 0.11)
                AppIcon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    size: 20
                    color: tile.tileColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: tile.title
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: tile.titleColor !== "" ? tile.titleColor : AppTheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    Layout.fillWidth: true
                    text: tile.subtitle
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.alpha(AppTheme.onSurface, 55)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Text {
                text: tile.trailing
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: AppTheme.alpha(AppTheme.onSurface, 50)
            }
        }
    }
}
