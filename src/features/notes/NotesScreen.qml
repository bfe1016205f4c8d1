import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Notes

// The user's free notes, pinned first and then the latest changed, searched
// by title and body. A tap edits a note; a swipe or long press deletes it
// after a question, with undo.
Page {
    id: page
    objectName: "notesScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)
    title: Localization.t("notes.title")

    NotesPresenter { id: notes }

    Component { id: editorComponent; NoteEditorSheet {} }

    function openEditor(uuid) {
        Ui.showAppSheet(page, editorComponent, {existing: uuid || ""})
    }
    // A card its list lets go for another row: closed, hidden (the list leaves
    // it where it was) and without the keyboard focus.
    function releaseCard(card, list) {
        card.swipe.close()
        if (card.activeFocus) list.forceActiveFocus()
        card.visible = false
    }

    function askDelete(card, uuid, swiped) {
        Ui.confirmDelete(page, "", ok => {
            if (ok) Cascades.removeRecord(page, "notes", uuid)
            else if (swiped && card) card.swipe.close()
        })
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

        EmptyState {
            objectName: "notesEmpty"
            anchors.fill: parent
            visible: notes.state === NotesPresenter.Empty
            icon: "sticky_note_2"
            title: Localization.t("notes.empty")
            subtitle: Localization.t("notes.empty_sub")
            actionLabel: Localization.t("notes.new")
            actionIcon: "add"
            onAction: page.openEditor("")
        }

        ColumnLayout {
            anchors.fill: parent
            visible: notes.state !== NotesPresenter.Empty
            spacing: 12

            SearchField {
                id: search
                objectName: "notesSearch"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                value: notes.query
                hint: Localization.t("notes.search_hint")
                onChanged: text => notes.query = text
            }
            EmptyState {
                objectName: "notesNoMatch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: notes.state === NotesPresenter.NoMatch
                icon: "search_off"
                title: Localization.t("common.search_no_match")
                subtitle: Localization.t("common.search_no_match_sub")
                actionLabel: Localization.t("common.filter_clear")
                actionIcon: "filter_alt_off"
                onAction: notes.clearQuery()
            }
            ListView {
                id: list
                // The highlight, never drawn, follows the current row at once: moving or
                // growing to its width at 400 px/s it kept the window drawing for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                objectName: "notesList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: notes.state === NotesPresenter.List
                clip: true
                leftMargin: 16
                rightMargin: 16
                // Room for the floating button under the last card.
                bottomMargin: 96
                spacing: 10
                reuseItems: true
                model: notes.notes
                delegate: NoteCard {
                    id: card
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    ListView.onPooled: () => page.releaseCard(card, list)
                    ListView.onReused: card.visible = true
                    onOpened: () => page.openEditor(card.uuid)
                    onDeleteAsked: swiped => page.askDelete(card, card.uuid, swiped)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    AddFab { objectName: "notesFab"; round: true; besideBody: true; iconName: "add"; text: Localization.t("notes.new"); onClicked: page.openEditor("") }
}
