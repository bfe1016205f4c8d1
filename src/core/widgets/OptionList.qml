import QtQuick

// The list of rows in the option and picker sheets. Its rows report a choice
// through chosen(value) and read labelOf and value here: a delegate cannot
// name the sheet's ids.
ListView {
    property var labelOf
    property var value

    signal chosen(var value)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
}
