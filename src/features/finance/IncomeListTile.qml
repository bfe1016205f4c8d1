import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// One income in a list. A tap edits a plain record and offers to undo a
// transfer; a long press deletes either.
AppCard {
    id: tile
    objectName: "incomeListTile"

    // The record's uuid or its map (a repository's "record" role).
    property var record

    padding: 0
    implicitWidth: 360
    activeFocusOnTab: true

    IncomeTileState {
        id: state
        record: tile.record
    }

    function activate() {
        if (state.transfer) FinanceSheets.confirmAndRemoveIncome(tile, state.uuid)
        else FinanceSheets.showIncomeForm(tile, {existing: state.uuid})
    }
    Keys.onReturnPressed: activate()
    Keys.onSpacePressed: activate()
    Keys.onDeletePressed: FinanceSheets.confirmAndRemoveIncome(tile, state.uuid)

    MouseArea {
        anchors.fill: parent
        onClicked: tile.activate()
        onPressAndHold: FinanceSheets.confirmAndRemoveIncome(tile, state.uuid)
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
            color: AppTheme.alpha(state.color, 11)
            AppIcon { anchors.centerIn: parent; name: state.iconName; size: 20; color: state.color }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "incomeTileTitle"
                Layout.fillWidth: true
                text: state.title
                font.family: AppTheme.fontFamily
                font.pixelSize: 14.5
                font.weight: Font.Bold
                color: state.titleTinted ? state.color : AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Text {
                objectName: "incomeTileSubtitle"
                Layout.fillWidth: true
                text: state.subtitle
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            text: state.dateText
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: AppTheme.alpha(AppTheme.onSurface, 50)
        }
    }
}
