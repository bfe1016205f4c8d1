import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// One expense in a list. A tap edits it; a long press deletes it with undo.
AppCard {
    id: tile
    objectName: "expenseListTile"

    // The expense's uuid or its map (a repository's "record" role, which a
    // delegate receives by this name).
    required property var record

    padding: 0
    implicitWidth: 360
    implicitHeight: 68
    activeFocusOnTab: true

    ExpenseTileState {
        id: tileState
        record: tile.record
    }

    function edit() { FinanceSheets.showExpenseForm(tile, {existing: tileState.uuid}) }
    function remove() { FinanceSheets.removeExpense(tile, tileState.uuid) }
    KeyActivation { target: tile; onActivated: tile.edit() }
    Accessible.onPressAction: tile.edit()
    Keys.onDeletePressed: remove()

    PressArea {
        anchors.fill: parent
        onClicked: tile.edit()
        onPressAndHold: tile.remove()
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
            AppIcon { anchors.centerIn: parent; name: "north_east"; size: 20; color: tileState.color }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "expenseTileTitle"
                Layout.fillWidth: true
                text: tileState.title
                role: AppText.BodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            AppText {
                objectName: "expenseTileSubtitle"
                Layout.fillWidth: true
                text: tileState.subtitle
                role: AppText.Caption
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppText {
            text: tileState.dateText
            role: AppText.Caption
            font.weight: Font.DemiBold
            color: AppTheme.alpha(AppTheme.onSurface, 50)
        }
    }
}
