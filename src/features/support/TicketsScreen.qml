import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support

// The user's support tickets, newest state from the server each time it is
// shown, with the button that opens a new one.
Page {
    id: page
    objectName: "ticketsScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)
    title: Localization.t("support.title")

    TicketsScreenPresenter {
        id: tickets
        onOpenThreadRequested: ticketId => page.openThread(ticketId)
    }

    Component { id: newTicketSheetComponent; NewTicketSheet {} }

    function showNewTicketSheet() {
        Ui.showAppSheet(page, newTicketSheetComponent, {}, result => tickets.ticketCreated(result))
    }
    // The conversation is built only when it is opened.
    function openThread(ticketId) {
        const thread = Ui.pushPage(page, Qt.resolvedUrl("TicketThreadScreen.qml"), {ticketId: ticketId})
        if (thread) thread.closed.connect(tickets.threadClosed)
    }

    Component.onCompleted: tickets.load()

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

    PageFrame {
        anchors.fill: parent

        EmptyState {
            objectName: "ticketsFailed"
            anchors.fill: parent
            visible: tickets.state === TicketsScreenPresenter.Failed
            icon: "wifi_off"
            title: Localization.t("support.load_failed")
            subtitle: Localization.t("support.load_failed_sub")
            actionLabel: Localization.t("common.retry")
            actionIcon: "refresh"
            onAction: tickets.load()
        }
        BusyIndicator {
            objectName: "ticketsLoading"
            anchors.centerIn: parent
            visible: tickets.state === TicketsScreenPresenter.Loading
            running: visible
        }
        EmptyState {
            objectName: "ticketsEmpty"
            anchors.fill: parent
            visible: tickets.state === TicketsScreenPresenter.Empty
            icon: "support_agent"
            title: Localization.t("support.empty")
            subtitle: Localization.t("support.empty_sub")
            actionLabel: Localization.t("support.new")
            actionIcon: "add_comment"
            onAction: page.showNewTicketSheet()
        }
        TicketList {
            id: list
            objectName: "ticketsList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: tickets.state === TicketsScreenPresenter.List
            topMargin: 12
            // Room for the floating button under the last card.
            bottomMargin: 96
            spacing: 10
            model: tickets.tickets
            onRefreshRequested: tickets.load()
            onThreadRequested: ticketId => page.openThread(ticketId)
            delegate: TicketCard {
                required ticketId
                required subject
                required status
                required statusLabel
                required priority
                required priorityLabel
                required unreadText
                required dateText
                width: ListView.view.width
                onTapped: (ListView.view as TicketList).threadRequested(ticketId)
            }
        }
    }

    AddFab {
        objectName: "supportFab"
        besideBody: true
        iconName: "add_comment"
        text: Localization.t("support.new")
        onClicked: page.showNewTicketSheet()
    }
}
