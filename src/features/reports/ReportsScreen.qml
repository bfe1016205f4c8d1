import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Reports

// A period's work: what was done, tracked and received, for all, one client
// or one project; copied as text or exported as a work report.
Page {
    id: page
    objectName: "reportsScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: Localization.t("reports.title")
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)

    ReportsPresenter { id: report }
    ReportToasts { source: report }
    Component { id: optionsSheet; WorkReportOptionsSheet {} }

    function showExportOptions() {
        Ui.showAppSheet(page, optionsSheet, {report: report}, format => report.exportReport(format))
    }

    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            // The bar's actions stay beside the page body, not in the window's corners.
            x: PageFrameMetrics.frameInset(parent.width)
            width: PageFrameMetrics.frameWidth(parent.width)
            height: parent.height
            IconButton {
                objectName: "backButton"
                iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                onClicked: page.StackView.view && page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                text: Localization.t("reports.title")
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            CopyIconButton {
                objectName: "reportsCopy"
                tooltip: Localization.t("reports.copy")
                size: 22
                copyText: function () { return report.reportText() }
            }
            PdfExportButton {
                objectName: "reportsPdf"
                enabled: !report.exporting
                onPressed: page.showExportOptions()
            }
            // The pill's own end room and this keep it at the cards' edge, off the window's.
            Item { implicitWidth: 8 }
        }
    }

    PageFrame {
        anchors.fill: parent

        ReportsList {
            objectName: "reportsList"
            anchors.fill: parent
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}
            model: report.rows
            presenter: report
            section.property: "section"
            section.delegate: SectionHeader {
                required property string section
                width: ListView.view.width - 32
                x: 16
                height: 44
                title: section
            }
            // Rows scrolled out wait for the next ones instead of being
            // built anew for every row that comes in; hidden while they wait.
            reuseItems: true
            delegate: ReportsRow {
                id: reportRow
                width: ListView.view.width
                ListView.onPooled: reportRow.visible = false
                ListView.onReused: reportRow.visible = true
            }
            header: ColumnLayout {
                id: head
                readonly property ReportsList view: ListView.view as ReportsList
                readonly property ReportsPresenter report: view.presenter
                width: view.width
                spacing: 14

                // The view keeps its offset when the filters grow (the custom
                // dates): one shown from its top stays so.
                property real shownHeight: 0
                onHeightChanged: {
                    const wasAtTop = view.contentY <= view.originY + 1
                        || view.contentY <= -shownHeight + 1
                    shownHeight = height
                    if (wasAtTop) toTop.restart()
                }
                Timer {
                    id: toTop
                    interval: 0
                    onTriggered: head.view.positionViewAtBeginning()
                }

                Item { Layout.preferredHeight: 2 }

                AppCard {
                    objectName: "reportsFilterCard"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: filters.implicitHeight + 32
                    implicitWidth: 200
                    ColumnLayout {
                        id: filters
                        width: parent.width
                        spacing: 8
                        FieldLabel { text: Localization.t("reports.period") }
                        SegmentedButton {
                            objectName: "reportsPeriod"
                            Layout.fillWidth: true
                            showCheck: false
                            labels: head.report.periodLabels
                            index: head.report.period
                            onSelected: i => head.report.period = i
                        }
                        RowLayout {
                            visible: head.report.custom
                            Layout.fillWidth: true
                            spacing: 10
                            OutlinedButton {
                                objectName: "reportsFrom"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                iconName: "calendar_today"
                                text: head.report.fromText
                                onClicked: Ui.pickDate(head, head.report.fromDate, d => { if (d) head.report.setFrom(d) })
                            }
                            OutlinedButton {
                                objectName: "reportsTo"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                iconName: "calendar_today"
                                text: head.report.toText
                                onClicked: Ui.pickDate(head, head.report.toDate, d => { if (d) head.report.setTo(d) })
                            }
                        }
                        FieldLabel { text: Localization.t("reports.client") }
                        SearchablePicker {
                            objectName: "reportsClientPicker"
                            Layout.fillWidth: true
                            title: Localization.t("reports.client")
                            options: head.report.clientOptions
                            value: head.report.client
                            onPicked: value => head.report.chooseClient(value)
                        }
                        FieldLabel { text: Localization.t("reports.project") }
                        SearchablePicker {
                            objectName: "reportsProjectPicker"
                            Layout.fillWidth: true
                            title: Localization.t("reports.project")
                            options: head.report.projectOptions
                            value: head.report.project
                            text: head.report.projectLabel
                            onPicked: value => head.report.chooseProject(value)
                        }
                    }
                }

                GridLayout {
                    objectName: "reportsFigures"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 12
                    ReportsSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "task_alt"
                        label: Localization.t("reports.tasks_done")
                        value: head.report.tasksDoneText
                    }
                    ReportsSummaryCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "timer"
                        label: Localization.t("reports.tracked_time")
                        value: head.report.trackedText
                    }
                    ReportsSummaryCard {
                        objectName: "reportsIncome"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.columnSpan: 2
                        iconName: "account_balance_wallet"
                        label: Localization.t("reports.income")
                        value: head.report.incomeText
                    }
                    ReportsSummaryCard {
                        visible: head.report.showExpenses
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "shopping_bag"
                        label: Localization.t("finance.total_expenses")
                        value: head.report.expensesText
                    }
                    ReportsSummaryCard {
                        objectName: "reportsNet"
                        visible: head.report.showExpenses
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: "savings"
                        label: Localization.t("reports.net")
                        value: head.report.netText
                    }
                    ReportsSummaryCard {
                        objectName: "reportsHourly"
                        visible: head.report.showHourly
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.columnSpan: 2
                        iconName: "speed"
                        label: Localization.t("reports.hourly_value")
                        value: head.report.hourlyText
                    }
                }

                Item { Layout.preferredHeight: 4 }
            }
            footer: Item { width: 1; height: 24 }
        }
    }
}
