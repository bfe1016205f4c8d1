import QtQuick
import QtQuick.Controls
import Korvalt.Core

// One lazily built list: the leading views, then each section that has items,
// with its header. itemDelegate gets the item in its `itemData` property.
ListView {
    id: root

    property list<Component> leading
    property list<ListSection> sections
    property Component itemDelegate: null
    property real padding: 0

    clip: true
    spacing: 0
    topMargin: padding
    bottomMargin: padding
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    model: SectionedListModel {
        id: rows
        leadingCount: root.leading.length
        sections: root.sections
    }

    delegate: Loader {
        id: row
        required property int kind
        required property int leadingIndex
        required property int sectionIndex
        required property int itemIndex
        readonly property ListSection section: sectionIndex >= 0 ? root.sections[sectionIndex] : null

        width: ListView.view ? ListView.view.width : 0
        sourceComponent: kind === SectionedListModel.Leading ? root.leading[leadingIndex]
                       : kind === SectionedListModel.Header ? (section ? section.header : null)
                       : root.itemDelegate

        Binding {
            target: row.item
            property: "itemData"
            value: row.section ? row.section.items[row.itemIndex] : undefined
            when: row.kind === SectionedListModel.ItemRow && row.status === Loader.Ready
        }
    }
}
