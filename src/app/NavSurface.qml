import QtQuick

// The rail's or the bottom bar's background. The destinations two levels
// down read the shown tab here and report a choice through chosen(index):
// a repeated item cannot name the shell's ids.
Rectangle {
    property int current: 0

    signal chosen(int index)
}
