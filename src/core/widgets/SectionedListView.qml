import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// One lazily built list with leading views. Given a row model (rows, a
// RowListModel), its delegate is itemDelegate with the model's roles as
// required properties, and consecutive rows with the same sectionRole value
// share the sectionHeader (required property string section); the model's
// precise signals keep scroll position and delegates. Given script sections
// instead, each section with items shows, with its header, and itemDelegate
// gets the item in its `itemData` property.
ListView {
    id: root
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0

    property list<Component> leading
    property list<ListSection> sections
    property Component itemDelegate: null
    property real padding: 0
    property QtObject rows: null
    property string sectionRole: ""
    property Component sectionHeader: null

    readonly property bool usesRows: rows !== null

    clip: true
    spacing: 0
    topMargin: padding
    bottomMargin: padding
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    model: usesRows ? rows : flattened
    delegate: usesRows ? itemDelegate : flattenedRow
    header: usesRows && leading.length > 0 ? leadingColumn : null
    section.property: usesRows ? sectionRole : ""
    section.delegate: usesRows ? sectionHeader : null

    SectionedListModel {
        id: flattened
        leadingCount: root.usesRows ? 0 : root.leading.length
        sections: root.usesRows ? [] : root.sections
    }

    // The header and the rows reach the list through ListView.view: they are
    // built by the list, outside this file's scope.
    Component {
        id: leadingColumn
        Column {
            id: column
            readonly property SectionedListView list: ListView.view as SectionedListView
            width: list ? list.width : 0
            Repeater {
                model: column.list ? column.list.leading : []
                delegate: Loader {
                    required property Component modelData
                    width: parent ? parent.width : 0
                    sourceComponent: modelData
                }
            }
        }
    }

    Component {
        id: flattenedRow
        Loader {
            id: row
            required property int kind
            required property int leadingIndex
            required property int sectionIndex
            required property int itemIndex
            readonly property SectionedListView list: ListView.view as SectionedListView
            readonly property ListSection section: list && sectionIndex >= 0 ? list.sections[sectionIndex] : null

            width: list ? list.width : 0
            sourceComponent: !list ? null
                           : kind === SectionedListModel.Leading ? list.leading[leadingIndex]
                           : kind === SectionedListModel.Header ? (section ? section.header : null)
                           : list.itemDelegate

            Binding {
                target: row.item
                property: "itemData"
                value: row.section ? row.section.items[row.itemIndex] : undefined
                when: row.kind === SectionedListModel.ItemRow && row.status === Loader.Ready
            }
        }
    }
}
