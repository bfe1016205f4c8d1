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
    // Heard by its text, or else by what it shows (its title and figures),
    // after the caption right above it where it has one ("Files: plan.pdf").
    Accessible.name: caption.text !== "" ? Localization.t("common.field_value", {cap: caption.text, val: heardText})
                                         : heardText
    readonly property string heardText: row.text !== "" ? row.text : shown.text
    ContentName { id: shown; target: row }
    FieldCaption { id: caption; field: row; adjacent: true }
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
}
