import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// The page of one project: overview, milestones, tasks, money and time, and
// the running-timer bar under them. A project that is gone (deleted here or
// by a sync) leaves only the bare app bar.
Page {
    id: page
    objectName: "projectDetailScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: detail.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)

    property string projectUuid
    // Lives with the page, so a synced change keeps the tab shown.
    property int currentTab: 0

    ProjectDetailPresenter {
        id: detail
        projectUuid: page.projectUuid
        // Above the chrome: the page closes at once and the toast stays on the list below.
        onDeleted: undo => Ui.showSnack(page, Localization.t("common.deleted"),
                                        {actionLabel: Localization.t("common.undo"),
                                         onAction: () => undo.restore(), aboveChrome: true})
        onCloseRequested: page.close()
    }
    ReportToasts { source: detail; aboveChrome: true }
    Connections {
        target: detail.question
        function onAsked(message, destructive) {
            if (destructive)
                Ui.confirmDelete(page, message, yes => detail.question.answer(yes === true))
            else
                Ui.confirm(page, message, {}, yes => detail.question.answer(yes === true))
        }
    }

    function close() { if (page.StackView.view) page.StackView.view.pop() }

    background: Rectangle { color: AppTheme.surface }
    header: ColumnLayout {
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.surface }
            RowLayout {
                // The bar's actions stay beside the page body, not in the window's corners.
                x: PageFrameMetrics.frameInset(parent.width)
                width: PageFrameMetrics.frameWidth(parent.width)
                height: parent.height
                spacing: 4
                IconButton {
                    objectName: "backButton"
                    iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                    onClicked: page.close()
                }
                Text {
                    objectName: "projectTitle"
                    Layout.fillWidth: true
                    text: detail.title
                    font: AppTheme.titleLarge
                    color: AppTheme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                IconButton {
                    id: menuButton
                    objectName: "projectMenuButton"
                    visible: detail.found
                    iconName: "more_vert"
                    onClicked: menu.open()
                    Menu {
                        id: menu
                        y: menuButton.height
                        MenuItem {
                            objectName: "menuTemplate"
                            text: Localization.t("projects.save_as_template")
                            onTriggered: ProjectSheets.saveProjectAsTemplate(page, page.projectUuid)
                        }
                        MenuItem {
                            objectName: "menuDelete"
                            text: Localization.t("common.delete")
                            onTriggered: detail.deleteProject()
                        }
                    }
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "projectTabs"
            visible: detail.found
            Layout.fillWidth: true
            // Over the page body, as the bar above it.
            Layout.maximumWidth: PageFrameMetrics.frameWidth(page.width)
            Layout.alignment: Qt.AlignHCenter
            currentIndex: page.currentTab
            onCurrentIndexChanged: page.currentTab = currentIndex
            background: Rectangle { color: AppTheme.surface }
            Repeater {
                model: ["projects.tab_overview", "projects.tab_milestones", "projects.tab_tasks",
                        "projects.tab_money", "projects.tab_time"]
                PageTabButton {
                    required property string modelData
                    required property int index
                    objectName: "tab" + index
                    width: implicitWidth
                    text: Localization.t(modelData)
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: detail.found

        PageFrame {
            Layout.fillWidth: true
            Layout.fillHeight: true
            StackLayout {
                objectName: "projectTabStack"
                anchors.fill: parent
                currentIndex: page.currentTab
                ProjectOverviewTab { detail: detail; page: page }
                ProjectMilestonesTab { projectUuid: page.projectUuid; page: page }
                ProjectTasksTab { projectUuid: page.projectUuid; page: page }
                ProjectMoneyTab { projectUuid: page.projectUuid; page: page }
                ProjectTimeTab { projectUuid: page.projectUuid; page: page }
            }
        }
        ActiveTimerBar {
            objectName: "projectTimerBar"
            Layout.fillWidth: true
        }
    }
}
