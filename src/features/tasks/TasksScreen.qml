import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Tasks

// Tab 2: every task in the today, board or all view, narrowed by the search
// and the task filter. A search request while this tab shows focuses its
// field (there is none while no task exists).
Item {
    id: screen
    objectName: "tasksScreen"

    TasksScreenPresenter {
        id: tasks
        primary: AppTheme.primary
    }
    ReportToasts { source: tasks }

    readonly property bool hasTasks: tasks.body !== TasksScreenPresenter.Empty
    readonly property bool showsBar: tasks.body === TasksScreenPresenter.NoFilterMatch
                                     || tasks.body === TasksScreenPresenter.Content

    Connections {
        target: SearchFocusRequest
        function onValueChanged() { if (HomeTabController.tab === HomeTab.Tasks && search.visible) search.field.forceActiveFocus() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: Localization.t("tasks.title")
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
            SegmentedButton {
                objectName: "tasksViewSwitch"
                showCheck: false
                labels: [Localization.t("tasks.view_today"), Localization.t("tasks.view_board"), Localization.t("tasks.view_all")]
                index: tasks.view
                onSelected: index => tasks.view = index
            }
        }

        EmptyState {
            objectName: "tasksEmpty"
            visible: !screen.hasTasks
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "check_circle"
            title: Localization.t("tasks.empty")
            subtitle: Localization.t("tasks.empty_sub")
            actionLabel: Localization.t("tasks.new")
            actionIcon: "add"
            onAction: TaskSheets.showTaskForm(screen, {})
        }

        RowLayout {
            visible: screen.hasTasks
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            SearchField {
                id: search
                objectName: "tasksSearch"
                Layout.fillWidth: true
                value: tasks.query
                hint: Localization.t("tasks.search_hint")
                onChanged: text => tasks.query = text
            }
            PdfExportButton {
                objectName: "tasksExport"
                onPressed: Ui.showAppSheet(screen, exportSheet, {screenController: tasks}, format => {
                    if (format === ExportFormat.Pdf || format === ExportFormat.Csv) tasks.exportListed(format)
                })
            }
        }

        EmptyState {
            objectName: "tasksNoSearchMatch"
            visible: tasks.body === TasksScreenPresenter.NoSearchMatch
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "search_off"
            title: Localization.t("common.search_no_match")
            subtitle: Localization.t("common.search_no_match_sub")
            actionLabel: Localization.t("common.filter_clear")
            actionIcon: "close"
            onAction: tasks.clearQuery()
        }

        TaskFilterBar {
            visible: screen.showsBar
            // Half the screen at most: the view below keeps the other half.
            maximumHeight: screen.height / 2
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        EmptyState {
            objectName: "tasksNoFilterMatch"
            visible: tasks.body === TasksScreenPresenter.NoFilterMatch
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "filter_alt_off"
            title: Localization.t("tasks.filter_no_match")
            actionLabel: Localization.t("common.filter_clear")
            actionIcon: "close"
            onAction: tasks.clearFilter()
        }

        StackLayout {
            visible: tasks.body === TasksScreenPresenter.Content
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tasks.view

            TaskSectionList {
                objectName: "tasksToday"
                model: tasks.todayRows
            }
            TaskBoard {
                objectName: "tasksBoard"
                screen: tasks
            }
            TaskSectionList {
                objectName: "tasksAll"
                model: tasks.allRows
                counters: tasks.counters
            }
        }
    }

    AddFab {
        objectName: "tasksFab"
        iconName: "add"
        text: Localization.t("tasks.new")
        onClicked: TaskSheets.showTaskForm(screen, {})
    }

    Component { id: exportSheet; TaskExportSheet {} }
}
