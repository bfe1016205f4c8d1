import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A card, tile or chip that does something when tapped: reached by Tab, and
// Return or Enter click it as Space does.
AbstractButton {
    id: button

    focusPolicy: Qt.StrongFocus
    // Not heard while a sheet or dialog lies over it.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(button)
    // Heard by its text, or else by what it shows (its title and figures),
    // after the caption right above it where it has one ("Status: Lead").
    Accessible.name: caption.text !== "" ? Localization.t("common.field_value", {cap: caption.text, val: heardText})
                                         : heardText
    readonly property string heardText: button.text !== "" ? button.text : shown.text
    ContentName { id: shown; target: button }
    FieldCaption { id: caption; field: button; adjacent: true }
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
