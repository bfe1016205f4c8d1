pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Clients

// The user's clients by name, searched in name, company, phone and e-mail.
// A card opens the client's sheet; a long press deletes the client with
// their projects after a question that names what goes, with undo.
Page {
    id: page
    objectName: "clientsScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)
    title: Localization.t("clients.title")

    ClientsPresenter { id: clients }

    // The sheet's edit button hands over to the form once the sheet has
    // closed, so that the keyboard focus goes to the form, not back here.
    function openSheet(uuid) {
        Ui.showAppSheet(page, Ui.component(Qt.resolvedUrl("ClientSheet.qml")), {clientUuid: uuid, page: page}, result => {
            if (result === "edit") ClientSheets.showClientForm(page, {existing: uuid}, null)
        })
    }
    function newClient() {
        ClientSheets.showClientForm(page, {}, null)
    }
    // The uuid is taken before the question: the card may be reused meanwhile.
    function askDelete(uuid) {
        const message = Cascades.clientConfirmMessage(uuid)
        Ui.confirmDelete(page, message, ok => { if (ok) Cascades.deleteClient(page, uuid) })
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
                text: page.title
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        ColumnLayout {
            anchors.fill: parent
            spacing: 12

            SearchField {
                objectName: "clientsSearch"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                value: clients.query
                hint: Localization.t("clients.search_hint")
                onChanged: text => clients.query = text
            }
            EmptyState {
                objectName: "clientsEmpty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: clients.state === ClientsPresenter.Empty
                icon: "people"
                title: Localization.t("clients.empty")
                subtitle: Localization.t("clients.empty_sub")
                actionLabel: Localization.t("clients.new")
                actionIcon: "add"
                onAction: page.newClient()
            }
            EmptyState {
                objectName: "clientsNoMatch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: clients.state === ClientsPresenter.NoMatch
                icon: "search_off"
                title: Localization.t("common.search_no_match")
                subtitle: Localization.t("common.search_no_match_sub")
                actionLabel: Localization.t("common.filter_clear")
                actionIcon: "filter_alt_off"
                onAction: clients.clearQuery()
            }
            ListView {
                // The highlight, never drawn, follows the current row at once: moving or
                // growing to its width at 400 px/s it kept the window drawing for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                objectName: "clientsList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: clients.state === ClientsPresenter.List
                clip: true
                leftMargin: 16
                rightMargin: 16
                // Room for the floating button under the last card.
                bottomMargin: 96
                spacing: 8
                model: clients.clients
                // Cards scrolled out wait for the next ones instead of being
                // built anew for every client that comes in.
                reuseItems: true
                delegate: ClientCard {
                    id: clientCard
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    onOpened: page.openSheet(uuid)
                    onDeleteAsked: page.askDelete(uuid)
                    // Waiting in the pool, hidden where it last stood: nothing
                    // reaches it there, and the list takes back the focus it held.
                    ListView.onPooled: {
                        TabOrder.handFocusBack(clientCard, clientCard.ListView.view)
                        clientCard.visible = false
                    }
                    ListView.onReused: clientCard.visible = true
                    // Cards are reused: keep Tab going down the list as it is seen.
                    onYChanged: TabOrder.byPlace(parent)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    AddFab { objectName: "clientsFab"; round: true; besideBody: true; iconName: "person_add"; text: Localization.t("clients.new"); onClicked: page.newClient() }
}
