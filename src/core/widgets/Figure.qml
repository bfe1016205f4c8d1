import QtQuick

// One labelled figure of a FigureRow; valueColor is used when hasColor is set.
QtObject {
    property string label
    property string value
    property color valueColor: "transparent"
    readonly property bool hasColor: valueColor.a > 0
}
