pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// Tab 1: every project as a card, searched and filtered by status and
// client, finished ones folded away at the end unless a filter is on. The
// list decides everything; this view lays it out in one or two columns.
// A search request while this tab shows focuses its field.
Item {
    id: root
    objectName: "projectsScreen"

    ProjectsPresenter {
        id: projects
        columns: projects.columnsFor(list.width)
        errorColor: AppTheme.error
        fadedColor: AppTheme.alpha(AppTheme.onSurface, 50)
    }

    // Taps from the cards land here with their uuid, so a reused delegate
    // cannot send another project's.
    function openProject(uuid) { ProjectSheets.openProjectDetail(root, uuid) }
    function pickStatus(uuid) { ProjectSheets.showProjectStatusPicker(root, uuid) }
    function createProject() { ProjectSheets.openProjectForm(root, null) }

    Connections {
        target: SearchFocusRequest
        function onValueChanged() { if (HomeTabController.tab === HomeTab.Projects) search.field.forceActiveFocus() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: Localization.t("projects.title")
            font: AppTheme.titleLarge
            color: AppTheme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }

        SearchField {
            id: search
            objectName: "projectsSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            value: projects.query
            hint: Localization.t("projects.search_hint")
            onChanged: text => projects.query = text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                FieldLabel { text: Localization.t("projects.status") }
                SearchablePicker {
                    objectName: "projectsStatusPicker"
                    Layout.fillWidth: true
                    title: Localization.t("projects.status")
                    options: projects.statusOptions
                    value: projects.statusFilter === "" ? null : projects.statusFilter
                    onPicked: value => projects.statusFilter = value === null ? "" : value
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                FieldLabel { text: Localization.t("reports.client") }
                SearchablePicker {
                    objectName: "projectsClientPicker"
                    Layout.fillWidth: true
                    title: Localization.t("reports.client")
                    options: projects.clientOptions
                    value: projects.clientFilter
                    onPicked: value => projects.clientFilter = value
                }
            }
        }

        EmptyState {
            objectName: "projectsEmpty"
            visible: projects.body === ProjectsPresenter.Empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "folder_open"
            title: Localization.t("projects.empty")
            subtitle: Localization.t("projects.empty_sub")
            actionLabel: Localization.t("projects.new")
            actionIcon: "add"
            onAction: root.createProject()
        }

        EmptyState {
            objectName: "projectsNoMatch"
            visible: projects.body === ProjectsPresenter.NoMatch
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "search_off"
            title: Localization.t("common.search_no_match")
            subtitle: Localization.t("common.search_no_match_sub")
            actionLabel: Localization.t("common.filter_clear")
            actionIcon: "filter_alt_off"
            onAction: projects.clearFilters()
        }

        ListView {
            id: list
            // The highlight, never drawn, follows the current row at once: moving or
            // growing to its width at 400 px/s it kept the window drawing for seconds.
            highlightMoveDuration: 0
            highlightResizeDuration: 0
            objectName: "projectsList"
            visible: projects.body === ProjectsPresenter.List
            Layout.fillWidth: true
            Layout.fillHeight: true
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 96
            clip: true
            spacing: 12
            model: projects
            boundsBehavior: Flickable.StopAtBounds
            // Cards scrolled out wait for the next ones instead of being
            // built anew for every row that comes in.
            reuseItems: true
            ScrollBar.vertical: ScrollBar {}

            // The row is a header or a row of cards; the Repeaters build only
            // what it shows, and a card row's second card only for a pair.
            delegate: Column {
                id: row
                required property string kind
                required property var card
                required property var second
                required property bool hasSecond
                required property string headerText
                required property bool expanded
                readonly property bool isHeader: kind === "header"
                width: ListView.view.width - 32
                // Hidden while it waits in the pool, so nothing reaches it
                // there; the list takes back the keyboard focus it held.
                ListView.onPooled: {
                    TabOrder.handFocusBack(row, row.ListView.view)
                    visible = false
                }
                ListView.onReused: visible = true

                Repeater {
                    model: row.isHeader ? 1 : 0
                    ProjectFinishedHeader {
                        width: row.width
                        label: row.headerText
                        expanded: row.expanded
                        onToggled: projects.toggleFinished()
                    }
                }
                Repeater {
                    model: row.isHeader ? 0 : 1
                    Row {
                        id: cards
                        width: row.width
                        spacing: 12
                        readonly property real cardWidth: projects.columns === 2 ? (row.width - spacing) / 2 : row.width
                        ProjectCard {
                            width: cards.cardWidth
                            values: row.card
                            onOpened: uuid => root.openProject(uuid)
                            onStatusTapped: uuid => root.pickStatus(uuid)
                        }
                        Repeater {
                            model: row.hasSecond ? 1 : 0
                            ProjectCard {
                                width: cards.cardWidth
                                values: row.second
                                onOpened: uuid => root.openProject(uuid)
                                onStatusTapped: uuid => root.pickStatus(uuid)
                            }
                        }
                    }
                }
            }
        }
    }

    AddFab {
        objectName: "newProjectButton"
        iconName: "add"
        text: Localization.t("projects.new")
        onClicked: root.createProject()
    }
}
