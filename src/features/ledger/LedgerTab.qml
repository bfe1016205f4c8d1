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
    onVisibleChanged: if (visible) Qt.callLater(presenter.generateOnce)
    Component.onCompleted: if (visible) Qt.callLater(presenter.generateOnce)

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

        ListView {
            id: list
            objectName: "ledgerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: presenter.rows
            // No current row: a row made above the view must not scroll it.
            currentIndex: -1
            // The cards above the rows grow after the first build (break-even,
            // unpaid line); a list the user has not scrolled stays at its top.
            property bool pinnedTop: true
            onMovementStarted: pinnedTop = false
            onAtYBeginningChanged: if (atYBeginning) pinnedTop = true
            onOriginYChanged: if (pinnedTop) positionViewAtBeginning()
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            header: ColumnLayout {
                width: list.width
                spacing: 12

                Item { implicitHeight: 4 }
                LedgerSummaryCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    figures: presenter
                }
                LedgerBreakEvenCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: presenter.breakEvenShown
                    figures: presenter
                }
                RowLayout {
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
                                text: presenter.rulesText
                                baseSize: 14
                                font.weight: Font.DemiBold
                                color: AppTheme.primary
                            }
                        }
                        onClicked: LedgerSheets.showLedgerRulesSheet(tab)
                    }
                    PdfExportButton {
                        objectName: "ledgerExportButton"
                        enabled: presenter.hasEntries
                        onPressed: exportChoice.pickExportFormat(tab, Localization.t("ledger.export_hint"), format => {
                            if (format !== undefined && tab.visible) presenter.exportMonth(format)
                        })
                    }
                }
                EmptyState {
                    objectName: "ledgerEmptyState"
                    Layout.fillWidth: true
                    visible: !presenter.hasEntries
                    icon: "account_balance_wallet"
                    title: Localization.t("ledger.empty_title")
                    subtitle: Localization.t("ledger.empty_sub")
                    actionLabel: Localization.t("ledger.new_entry")
                    actionIcon: "add"
                    onAction: tab.openNewEntry()
                }
                Item { implicitHeight: 2 }
            }

            delegate: LedgerRowDelegate {
                required property var model
                rowType: model.rowType
                uuid: model.uuid
                icon: model.icon
                iconFamily: model.iconFamily
                title: model.title
                countText: model.countText
                totalText: model.totalText
                tone: model.tone
                changeText: model.changeText
                first: model.first
                subtitle: model.subtitle
                chipText: model.chipText
                chipTone: model.chipTone
                instalmentText: model.instalmentText
                amountText: model.amountText
                paid: model.paid
                width: list.width
                onToggled: uuid => presenter.togglePaid(uuid)
                onOpened: uuid => LedgerSheets.showLedgerEntryForm(tab, {existing: uuid})
                onRemoveAsked: uuid => Ui.confirmDelete(tab, "", confirmed => {
                    if (confirmed) Cascades.removeRecord(tab, "ledger_entries", uuid)
                })
            }

            // The screen's add button covers nothing.
            footer: Item { width: list.width; height: 96 }
        }
    }
}
