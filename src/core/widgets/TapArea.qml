import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The kit's tap and long press on a row, a tile or a card. It takes the
// press for itself from the start (an exclusive grab within its bounds), so
// no handler beside it answers the same press, and it takes none while a
// sheet or dialog lies over it: Qt 6.4 hands a press on a sheet on to the
// handlers of the page beneath. A list around it may still take the press
// over to scroll, which cancels the tap.
TapHandler {
    // Whether it answers at all (a chip that is only a label, a greyed day);
    // covered by a sheet or dialog it does not, whatever this says.
    property bool active: true

    gesturePolicy: TapHandler.WithinBounds
    enabled: active && (PopupRegistry.openCount === 0 || !PopupRegistry.covers(parent))
}
