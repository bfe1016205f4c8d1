import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger

// The personal ledger: one Jalali month with its sums, the break-even of
// fixed costs against business income, and the entries by category.
Item {
    id: tab
    objectName: "ledgerTab"

    readonly property alias figures: presenter
    function openNewEntry() { LedgerSheets.showLedgerEntryForm(tab, {presetDate: presenter.monthAnchor()}) }

    LedgerTabPresenter { id: presenter }
    ReportToasts { source: presenter }
    ExportChoice { id: exportChoice }

    // The first time the tab shows, after the frame.
    Timer {
        interval: 0
        running: tab.visible
        onTriggered: presenter.generateOnce()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LedgerMonthBar {
            Layout.fillWidth: true
            label: presenter.monthLabel
            current: presenter.currentMonth
            onPrevious: presenter.step(-1)
            onNext: presenter.step(1)
            onThisMonth: presenter.showThisMonth()
        }

        LedgerList {
            id: list
            objectName: "ledgerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            figures: presenter
            model: presenter.rows
            // No current row: a row made above the view must not scroll it.
            currentIndex: -1
            // The cards above the rows grow after the first build (break-even,
            // unpaid line); a list the user has not scrolled stays at its top.
            // Whatever takes it off its top (the wheel, a drag, the scroll
            // bar, the keys) lets it go: rows made as it scrolls move its
            // origin too, and must not send it back.
            property bool pinnedTop: true
            onMovementStarted: pinnedTop = false
            onContentYChanged: if (!atYBeginning) pinnedTop = false
            onAtYBeginningChanged: if (atYBeginning) pinnedTop = true
            onOriginYChanged: if (pinnedTop) positionViewAtBeginning()
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // Rows scrolled out are handed on to the rows scrolled in.
            reuseItems: true

            onNewEntryAsked: tab.openNewEntry()
            onRulesAsked: LedgerSheets.showLedgerRulesSheet(tab)
            onExportAsked: exportChoice.pickExportFormat(tab, Localization.t("ledger.export_hint"), format => {
                if (format !== undefined && tab.visible) presenter.exportMonth(format)
            })
            onEntryOpened: uuid => LedgerSheets.showLedgerEntryForm(tab, {existing: uuid})
            onRemoveAsked: uuid => Ui.confirmDelete(tab, "", confirmed => {
                if (confirmed) Cascades.removeRecord(tab, "ledger_entries", uuid)
            })

            header: ColumnLayout {
                id: top
                readonly property LedgerList list: ListView.view as LedgerList
                width: top.list.width
                spacing: 12

                Item { implicitHeight: 4 }
                LedgerSummaryCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    figures: top.list.figures
                }
                LedgerBreakEvenCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: top.list.figures.breakEvenShown
                    showsUnit: false
                    figures: top.list.figures
                }
                RowLayout {
                    objectName: "ledgerActionsRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 10
                    OutlinedButton {
                        id: rulesButton
                        objectName: "ledgerRulesButton"
                        Layout.fillWidth: true
                        iconName: "autorenew"
                        contentItem: RowLayout {
                            spacing: 8
                            AppIcon { name: "autorenew"; size: 20; color: AppTheme.primary }
                            FitLine {
                                Layout.fillWidth: true
                                text: top.list.figures.rulesText
                                baseSize: 14 * AppTheme.textScale
                                font.weight: Font.DemiBold
                                color: AppTheme.primary
                            }
                        }
                        onClicked: top.list.rulesAsked()
                    }
                    PdfExportButton {
                        objectName: "ledgerExportButton"
                        enabled: top.list.figures.hasEntries
                        onPressed: top.list.exportAsked()
                    }
                }
                EmptyState {
                    objectName: "ledgerEmptyState"
                    Layout.fillWidth: true
                    visible: !top.list.figures.hasEntries
                    icon: "account_balance_wallet"
                    title: Localization.t("ledger.empty_title")
                    subtitle: Localization.t("ledger.empty_sub")
                    actionLabel: Localization.t("ledger.new_entry")
                    actionIcon: "add"
                    onAction: top.list.newEntryAsked()
                }
                Item { implicitHeight: 2 }
            }

            delegate: LedgerRowDelegate {}

            // The screen's add button covers nothing.
            footer: Item { width: ListView.view.width; height: 96 }
        }
    }
}
