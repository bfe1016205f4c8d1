import QtQuick

// The list of rows in the option and picker sheets. Its rows report a choice
// through chosen(value) and read labelOf and value here: a delegate cannot
// name the sheet's ids.
ListView {
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    property var labelOf
    property var value

    signal chosen(var value)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
}
