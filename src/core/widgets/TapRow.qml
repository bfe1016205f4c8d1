import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A row of a list or sheet that does something when tapped: reached by Tab,
// and Return or Enter tap it as Space does.
ItemDelegate {
    id: row

    focusPolicy: Qt.StrongFocus
    // Not heard while a sheet or dialog lies over it.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(row)
    // Heard by its text, or else by what it shows (its title and figures).
    Accessible.name: row.text !== "" ? row.text : shown.text
    ContentName { id: shown; target: row }
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
}
