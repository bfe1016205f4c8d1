import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Dashboard

// Tab 0: the day at a glance. Every figure is computed in the presenter;
// each card and row leads to where its subject is handled.
Item {
    id: root
    objectName: "dashboardScreen"

    DashboardPresenter { id: dash }
    ReportToasts { source: dash }


    readonly property bool wide: dash.isWide(frame.width)

    // The app's window, which pushes pages.
    function openDeadline(row: int) {
        const kind = dash.deadlineKind(row)
        if (kind === "invoice") Routes.open("finance.invoice-form", root, {invoice: dash.deadlineUuid(row)})
        else if (kind === "project") Routes.open("projects.detail", root, {projectUuid: dash.deadlineUuid(row)})
    }

    PageFrame {
        id: frame
        anchors.fill: parent

        RefreshListView {
            id: list
            objectName: "dashboardList"
            anchors.fill: parent
            refreshing: dash.refreshing
            onRefreshRequested: dash.pull()
            // The page's one row is built in place, so it reads the page's ids.
            model: ObjectModel {
                ColumnLayout {
                    width: list.width
                    spacing: 12

                    Item { Layout.preferredHeight: 4 }

                    // Greeting and sync state.
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "dashboardGreeting"
                                Layout.fillWidth: true
                                text: dash.greeting
                                font: AppTheme.titleLarge
                                color: AppTheme.onSurface
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                            BodyText {
                                objectName: "dashboardSyncLine"
                                Layout.fillWidth: true
                                text: dash.syncLine
                                font: AppTheme.bodySmall
                                color: dash.syncPending ? "#B45309" : AppTheme.alpha(AppTheme.onSurface, 45)
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        Item {
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48
                            FilledButton {
                                id: syncButton
                                objectName: "dashboardSyncButton"
                                anchors.fill: parent
                                enabled: !dash.syncing
                                fillColor: AppTheme.alpha(AppTheme.primary, 12)
                                textColor: AppTheme.primary
                                iconName: dash.syncing ? "" : "sync"
                                busy: dash.syncing
                                ToolTip.visible: hovered
                                ToolTip.text: Localization.t("dashboard.sync_now")
                                Accessible.name: Localization.t("dashboard.sync_now")
                                onClicked: dash.sync()
                            }
                            Badge {
                                objectName: "dashboardSyncBadge"
                                visible: dash.badgeVisible && !dash.syncing
                                text: dash.badgeText
                                x: root.LayoutMirroring.enabled ? -4 : parent.width - width + 4
                                y: -4
                            }
                        }
                    }

                    // The four figures: one row when wide, two rows of two otherwise;
                    // the cards of a row take the height of its tallest caption.
                    GridLayout {
                        objectName: "dashboardStats"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        columns: root.wide ? 4 : 2
                        columnSpacing: 12
                        rowSpacing: 12
                        DashboardStatCard {
                            objectName: "statDueToday"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            value: dash.dueTodayText
                            label: Localization.t("dashboard.tasks_due_today")
                            iconName: "today"
                            accent: "#3B82F6"
                            onTapped: dash.openTasks()
                        }
                        DashboardStatCard {
                            objectName: "statOverdue"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            value: dash.overdueText
                            label: Localization.t("dashboard.overdue_tasks")
                            iconName: "local_fire_department"
                            accent: AppTheme.primary
                            onTapped: dash.openTasks()
                        }
                        DashboardStatCard {
                            objectName: "statActive"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            value: dash.activeText
                            label: Localization.t("dashboard.active_projects")
                            iconName: "rocket_launch"
                            accent: "#1DB954"
                            onTapped: dash.openProjects()
                        }
                        DashboardStatCard {
                            objectName: "statUnpaid"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            value: dash.unpaidText
                            label: Localization.t("dashboard.unpaid_amount")
                            iconName: "hourglass_empty"
                            accent: "#F59E0B"
                            onTapped: dash.openUnpaid()
                        }
                    }

                    // The timer card and the two metrics at one height.
                    GridLayout {
                        objectName: "dashboardTimerRow"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        columns: root.wide ? 4 : 2
                        columnSpacing: 12
                        rowSpacing: 12
                        AppCard {
                            id: timerCard
                            objectName: "dashboardTimerCard"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 2
                            Layout.fillHeight: true
                            Layout.columnSpan: 2
                            implicitHeight: 76
                            implicitWidth: 200
                            padding: 14
                            Loader {
                                width: parent.width
                                height: parent.height
                                active: TimerController.hasTimer
                                sourceComponent: DashboardRunningTimerCard {
                                    onStopRequested: Routes.open("timer.stop", parent)
                                }
                            }
                            RowLayout {
                                visible: !TimerController.hasTimer
                                width: parent.width
                                height: parent.height
                                spacing: 8
                                Rectangle {
                                    Layout.preferredWidth: 44
                                    Layout.preferredHeight: 44
                                    radius: 12
                                    color: AppTheme.alpha(AppTheme.primary, 10)
                                    AppIcon { anchors.centerIn: parent; name: "play_arrow"; color: AppTheme.primary }
                                }
                                // A long title ("Zamanlayıcı" beside its button at 820 px) shrinks
                                // inside its room no smaller than body text; in a narrower window
                                // it then ends in an ellipsis and shows itself whole in its tooltip.
                                FitLine {
                                    id: timerTitle
                                    objectName: "dashboardTimerTitle"
                                    Layout.fillWidth: true
                                    text: Localization.t("timer.title")
                                    baseSize: AppTheme.titleMedium.pixelSize
                                    minFontSize: AppTheme.bodyMedium.pixelSize
                                    font.weight: AppTheme.titleMedium.weight
                                    HoverHandler { id: titleHover }
                                    ToolTip.visible: titleHover.hovered && timerTitle.truncated
                                    ToolTip.text: timerTitle.text
                                    ToolTip.delay: 600
                                }
                                FilledButton {
                                    objectName: "dashboardTimerStart"
                                    // Snug, so the title beside it keeps its whole word at 820 px.
                                    leftPadding: 16
                                    rightPadding: 16
                                    text: Localization.t("timer.start")
                                    onClicked: Routes.open("timer.start", root, {})
                                }
                            }
                        }
                        DashboardMiniMetric {
                            objectName: "metricIncome"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.fillHeight: true
                            label: Localization.t("dashboard.income_this_month")
                            value: dash.incomeText
                            onTapped: dash.openIncome()
                        }
                        DashboardMiniMetric {
                            objectName: "metricHours"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.fillHeight: true
                            label: Localization.t("dashboard.hours_this_week")
                            value: dash.weekText
                            sub: dash.todayText
                            onTapped: Routes.open("reports.screen", root)
                        }
                    }

                    // Retainers not invoiced this month.
                    SectionHeader {
                        visible: dash.hasRetainers
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        title: Localization.t("dashboard.retainer_unbilled")
                    }
                    AppCard {
                        objectName: "dashboardRetainers"
                        visible: dash.hasRetainers
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        padding: 0
                        implicitWidth: 200
                        implicitHeight: retainerColumn.implicitHeight
                        Column {
                            id: retainerColumn
                            width: parent.width
                            Repeater {
                                model: dash.retainers
                                delegate: Item {
                                    id: retainerRow
                                    objectName: "dashboardRetainerRow"
                                    required property int index
                                    required property string uuid
                                    required property string title
                                    required property string sub
                                    width: parent ? parent.width : 0
                                    height: 60
                                    activeFocusOnTab: true
                                    // Heard as a button named by its title and figures.
                                    Accessible.role: Accessible.Button
                                    Accessible.name: retainerShown.text
                                    Accessible.focusable: true
                                    Accessible.onPressAction: Routes.open("finance.invoice-form", retainerRow, {presetProjectUuid: retainerRow.uuid})
                                    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(retainerRow)
                                    ContentName { id: retainerShown; target: retainerRow }
                                    KeyActivation { onActivated: Routes.open("finance.invoice-form", retainerRow, {presetProjectUuid: retainerRow.uuid}) }
                                    FocusRing { shown: retainerRow.activeFocus; radius: 12 }
                                    Rectangle {
                                        visible: retainerRow.index > 0
                                        width: parent.width
                                        height: 1
                                        color: AppTheme.hairline
                                    }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 12
                                        anchors.rightMargin: 12
                                        spacing: 12
                                        Rectangle {
                                            Layout.preferredWidth: 36
                                            Layout.preferredHeight: 36
                                            radius: 10
                                            color: AppTheme.alpha("#F59E0B", 12)
                                            AppIcon { anchors.centerIn: parent; name: "autorenew"; size: 20; color: "#B45309" }
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            BodyText {
                                                Layout.fillWidth: true
                                                text: retainerRow.title
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                font: AppTheme.bodyMedium
                                                color: AppTheme.onSurface
                                                horizontalAlignment: Text.AlignLeft
                                            }
                                            BodyText {
                                                Layout.fillWidth: true
                                                text: retainerRow.sub
                                                elide: Text.ElideRight
                                                font: AppTheme.bodySmall
                                                color: AppTheme.alpha(AppTheme.onSurface, 50)
                                                horizontalAlignment: Text.AlignLeft
                                            }
                                        }
                                        AppIcon { name: "receipt_long"; size: 20; color: AppTheme.onSurfaceVariant }
                                    }
                                    TapArea {
                                        onTapped: Routes.open("finance.invoice-form", retainerRow, {presetProjectUuid: retainerRow.uuid})
                                    }
                                }
                            }
                        }
                    }

                    // Coming deadlines.
                    SectionHeader {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        title: Localization.t("dashboard.due_soon")
                    }
                    AppCard {
                        objectName: "dashboardDeadlines"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        padding: 0
                        implicitWidth: 200
                        implicitHeight: dash.hasDeadlines ? deadlineColumn.implicitHeight : 64
                        Column {
                            id: deadlineColumn
                            visible: dash.hasDeadlines
                            width: parent.width
                            Repeater {
                                model: dash.deadlines
                                delegate: DashboardDeadlineTile {
                                    width: parent ? parent.width : 0
                                    onTapped: row => root.openDeadline(row)
                                    Rectangle {
                                        visible: parent.index > 0
                                        width: parent.width
                                        height: 1
                                        color: AppTheme.hairline
                                    }
                                }
                            }
                        }
                        RowLayout {
                            visible: !dash.hasDeadlines
                            anchors.centerIn: parent
                            spacing: 8
                            Text { text: "🎉"; font.pixelSize: Math.round(AppText.Heading * AppTheme.textScale) }
                            BodyText {
                                objectName: "dashboardNoDue"
                                text: Localization.t("dashboard.no_due")
                                font: AppTheme.bodyMedium
                                color: AppTheme.alpha(AppTheme.onSurface, 55)
                            }
                        }
                    }

                    // Quick add.
                    SectionHeader {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        title: Localization.t("dashboard.quick_add")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        spacing: 12
                        OutlinedButton {
                            objectName: "dashboardNewTask"
                            Layout.fillWidth: true
                            text: Localization.t("tasks.new")
                            iconName: "add_task"
                            onClicked: Routes.open("tasks.task-form", root, {})
                        }
                        OutlinedButton {
                            objectName: "dashboardStartTimer"
                            Layout.fillWidth: true
                            text: Localization.t("timer.start")
                            iconName: "timer"
                            onClicked: Routes.open("timer.start", root, {})
                        }
                    }
                    Item { Layout.preferredHeight: 24 }
                }
            }
        }
    }
}
