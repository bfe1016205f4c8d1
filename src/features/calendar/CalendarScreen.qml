import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Calendar

// One month of worked time and everything due, with the selected day's
// rows; the add button writes a task due that day.
Page {
    id: page
    objectName: "calendarScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)
    title: Localization.t("calendar.title")

    CalendarPresenter { id: calendar }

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
                text: page.title
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
        }
    }

    Component {
        id: monthView
        CalendarMonthView {
            presenter: (parent as CalendarPart).presenter
            width: parent ? parent.width : 480
        }
    }

    PageFrame {
        id: frame
        anchors.fill: parent

        Item {
            id: body
            anchors.fill: parent
            readonly property int mode: calendar.layoutMode(width, height)

            // Wide: the month on one side, the day on the other.
            RowLayout {
                objectName: "calendarSideBySide"
                anchors.fill: parent
                visible: body.mode === CalendarPresenter.SideBySide
                spacing: 0
                Flickable {
                    Layout.preferredWidth: 440
                    Layout.fillHeight: true
                    contentWidth: width
                    contentHeight: sideMonth.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    CalendarPart {
                        id: sideMonth
                        width: parent.width
                        presenter: calendar
                        active: body.mode === CalendarPresenter.SideBySide
                        sourceComponent: monthView
                    }
                }
                Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: AppTheme.hairline }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 8
                    AppText {
                        objectName: "calendarDayHeading"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        text: calendar.selectedTitle
                        role: AppText.TitleMedium
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    CalendarPart {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        presenter: calendar
                        active: body.mode === CalendarPresenter.SideBySide
                        sourceComponent: panelList
                    }
                }
            }

            // Tall: the month above, the day's rows filling the rest.
            ColumnLayout {
                objectName: "calendarPanelFills"
                anchors.fill: parent
                visible: body.mode === CalendarPresenter.PanelFills
                spacing: 0
                CalendarPart {
                    Layout.fillWidth: true
                    presenter: calendar
                    active: body.mode === CalendarPresenter.PanelFills
                    sourceComponent: monthView
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.hairline }
                CalendarPart {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    presenter: calendar
                    active: body.mode === CalendarPresenter.PanelFills
                    sourceComponent: panelList
                }
            }

            // Short: one scroll, the month as the list's header.
            CalendarPart {
                objectName: "calendarOneScroll"
                anchors.fill: parent
                presenter: calendar
                active: body.mode === CalendarPresenter.OneScroll
                sourceComponent: ListView {
                    objectName: "calendarPanel"
                    clip: true
                    spacing: 8
                    leftMargin: 16
                    rightMargin: 16
                    bottomMargin: 96
                    model: (parent as CalendarPart).presenter.panel
                    // Rows scrolled out wait for the next ones instead of being
                    // built anew for every row that comes in.
                    reuseItems: true
                    // The header and the footer reach the presenter through the
                    // list's loader.
                    header: Column {
                        id: head
                        readonly property CalendarPart part: ListView.view.parent as CalendarPart
                        width: ListView.view.width - 32
                        CalendarMonthView { width: parent.width; presenter: head.part.presenter }
                        Rectangle { width: parent.width; height: 1; color: AppTheme.hairline }
                        Item { width: 1; height: 8 }
                    }
                    delegate: CalendarEventRow { width: ListView.view.width - 32 }
                    footer: Loader {
                        width: ListView.view.width - 32
                        active: (ListView.view.parent as CalendarPart).presenter.panel.count === 0
                        sourceComponent: Component { CalendarEmptyNote {} }
                    }
                }
            }
        }
    }

    Component {
        id: panelList
        Item {
            id: panel
            readonly property CalendarPresenter presenter: (parent as CalendarPart).presenter
            ListView {
                // The highlight, never drawn, follows the current row at once: moving or
                // growing to its width at 400 px/s it kept the window drawing for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                objectName: "calendarPanel"
                anchors.fill: parent
                clip: true
                spacing: 8
                topMargin: 12
                leftMargin: 16
                rightMargin: 16
                // Room for the floating button under the last row.
                bottomMargin: 96
                model: panel.presenter.panel
                reuseItems: true
                delegate: CalendarEventRow { width: ListView.view.width - 32 }
                ScrollBar.vertical: ScrollBar {}
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 16
                y: 12
                active: panel.presenter.panel.count === 0
                sourceComponent: Component { CalendarEmptyNote {} }
            }
        }
    }

    AddFab { objectName: "calendarFab"; round: true; besideBody: true; iconName: "add"; text: Localization.t("tasks.new"); onClicked: Routes.open("tasks.task-form", page, {presetDueAt: calendar.presetDueAt}) }
}
