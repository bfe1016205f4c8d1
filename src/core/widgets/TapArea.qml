import QtQuick

// The kit's tap and long press on a row, a tile or a card. It takes the
// press for itself from the start (an exclusive grab within its bounds), so
// nothing under it answers the same press: not the row beneath a sheet,
// a toast or a dialog, not a tile under a card. A list around it may still
// take the press over to scroll, which cancels the tap.
TapHandler {
    gesturePolicy: TapHandler.WithinBounds
}
