import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One income in a list. A tap edits a plain record and offers to undo a
// transfer; a long press deletes either.
AppCard {
    id: tile
    objectName: "incomeListTile"

    // The record's uuid or its map (a repository's "record" role, which a
    // delegate receives by this name).
    required property var record

    padding: 0
    implicitWidth: 360
    implicitHeight: 68
    activeFocusOnTab: true
    Accessible.onPressAction: tile.activate()

    IncomeTileState {
        id: tileState
        record: tile.record
    }

    function activate() {
        if (tileState.transfer) Routes.open("finance.income-remove", tile, {record: tileState.uuid})
        else Routes.open("finance.income-form", tile, {existing: tileState.uuid})
    }
    KeyActivation { target: tile; onActivated: tile.activate() }
    Keys.onDeletePressed: Routes.open("finance.income-remove", tile, {record: tileState.uuid})

    PressArea {
        anchors.fill: parent
        onClicked: tile.activate()
        onPressAndHold: Routes.open("finance.income-remove", tile, {record: tileState.uuid})
    }
    FocusRing { radius: 20; shown: tile.activeFocus }

    RowLayout {
        x: 14
        width: tile.width - 28
        height: 68
        spacing: 12
        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 13
            color: AppTheme.alpha(tileState.color, 11)
            AppIcon { anchors.centerIn: parent; name: tileState.iconName; size: 20; color: tileState.color }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "incomeTileTitle"
                Layout.fillWidth: true
                text: tileState.title
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(15 * AppTheme.textScale)
                font.weight: Font.Bold
                color: tileState.titleTinted ? tileState.color : AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Text {
                objectName: "incomeTileSubtitle"
                Layout.fillWidth: true
                text: tileState.subtitle
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(12 * AppTheme.textScale)
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            text: tileState.dateText
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(12 * AppTheme.textScale)
            font.weight: Font.DemiBold
            color: AppTheme.alpha(AppTheme.onSurface, 50)
        }
    }
}
