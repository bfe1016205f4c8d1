import QtQuick

// One entry of a SearchablePicker; a null value stands for none or all.
QtObject {
    property var value: null
    property string label
    property string subtitle
}
