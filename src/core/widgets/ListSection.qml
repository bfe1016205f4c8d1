import QtQuick

// One section of a SectionedListView: an optional header and its items.
QtObject {
    property Component header: null
    property var items: []
}
