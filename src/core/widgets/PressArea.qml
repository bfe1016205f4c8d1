import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The kit's mouse area for a row, a tile or a control that acts on a click,
// a double click or a press and hold: as TapArea, it takes no press while a
// sheet or dialog lies over it, so a press meant for what is on top never
// acts on the record beneath.
MouseArea {
    // Whether it answers at all; covered by a sheet or dialog it does not,
    // whatever this says.
    property bool active: true

    enabled: active && (PopupRegistry.openCount === 0 || !PopupRegistry.covers(parent))
}
