import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// Home tab 3: invoices, incomes, expenses, summary and ledger side by side.
// Built with the shell, so a sub-tab request moves it while it is hidden.
Item {
    id: screen
    objectName: "financeScreen"

    readonly property alias subTab: controller.index

    FinanceScreenPresenter {
        id: controller
        onOpenInvoiceForm: FinanceSheets.openInvoiceForm(screen, {})
        onOpenIncomeForm: FinanceSheets.showIncomeForm(screen, {})
        onOpenExpenseForm: FinanceSheets.showExpenseForm(screen, {})
        onOpenLedgerEntryForm: Routes.open("ledger.entry-form", screen, {})
    }
    // After the first frame: then it takes a pending tab request and listens for more.
    Timer {
        interval: 0
        running: true
        onTriggered: controller.start()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: Localization.t("finance.title")
            font: AppTheme.titleLarge
            color: AppTheme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }

        TabBar {
            id: strip
            objectName: "financeTabs"
            Layout.fillWidth: true
            // The strip and its rule span the cards below, not the wider body.
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            currentIndex: controller.index
            onCurrentIndexChanged: controller.index = currentIndex
            background: Rectangle { color: "transparent" }
            Repeater {
                model: ["finance.tab_invoices", "finance.tab_incomes", "finance.tab_expenses",
                        "finance.tab_summary", "finance.tab_ledger"]
                PageTabButton {
                    required property string modelData
                    text: Localization.t(modelData)
                    width: implicitWidth
                    font.pixelSize: Math.round(AppText.Body * AppTheme.textScale)
                    font.weight: Font.DemiBold
                }
            }
        }
        Rectangle {
            objectName: "financeTabsRule"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 1
            color: AppTheme.hairline
        }

        SwipeView {
            id: pages
            objectName: "financePages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Not a stop of its own: Tab goes from the strip straight into the page.
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            currentIndex: controller.index
            onCurrentIndexChanged: controller.index = currentIndex

            // A right-to-left list of pages loses its page when it is resized (at
            // its first layout, or the window's): it showed the ledger or another
            // tab than the strip's. So the pages lie left to right and the list is
            // drawn mirrored under right to left, each page mirrored back, which
            // keeps the first page at the right and the swipe's direction.
            contentItem: ListView {
                id: pageStrip
                // The highlight, never drawn, takes its item's size at once: growing to
                // its width at 400 px/s it kept the window drawing for seconds.
                highlightResizeDuration: 0
                LayoutMirroring.enabled: false
                transform: Scale { origin.x: pages.width / 2; xScale: Localization.rtl ? -1 : 1 }
                model: pages.contentModel
                interactive: pages.interactive
                currentIndex: pages.currentIndex
                focus: pages.focus
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                boundsBehavior: Flickable.StopAtBounds
                highlightRangeMode: ListView.StrictlyEnforceRange
                preferredHighlightBegin: 0
                preferredHighlightEnd: 0
                // A page beside the last one slides in; one further off shows at once.
                highlightMoveDuration: controller.slides ? 250 : 0
                maximumFlickVelocity: 4 * width
            }
            Scale { id: pageUnmirror; origin.x: pages.width / 2; xScale: Localization.rtl ? -1 : 1 }

            // A page out of sight is hidden, so that Tab and a screen reader
            // pass only through the one on show (the list keeps its pages out
            // of sight drawn off, not hidden). One beside it shows while the
            // strip swipes over to it.
            function inSight(page) {
                const left = pageStrip.contentX
                return page.x + page.width > left + 1 && page.x < left + pages.width - 1
            }

            FinanceListView { id: invoicesPage; tab: FinanceTab.Invoices; screen: controller; transform: [pageUnmirror]; visible: pages.inSight(invoicesPage) }
            FinanceListView { id: incomesPage; tab: FinanceTab.Incomes; screen: controller; transform: [pageUnmirror]; visible: pages.inSight(incomesPage) }
            FinanceListView { id: expensesPage; tab: FinanceTab.Expenses; screen: controller; transform: [pageUnmirror]; visible: pages.inSight(expensesPage) }
            // Built when first shown, as the ledger: the tab's first frame
            // needs only the invoices.
            Loader {
                id: summaryPage
                visible: pages.inSight(summaryPage)
                transform: [pageUnmirror]
                active: SwipeView.isCurrentItem || item !== null
                sourceComponent: FinanceSummaryTab {}
            }
            // Built when first shown: the ledger reads every entry and rule.
            Loader {
                id: ledgerPage
                visible: pages.inSight(ledgerPage)
                transform: [pageUnmirror]
                active: SwipeView.isCurrentItem || item !== null
                sourceComponent: active ? Routes.open("ledger.tab") : null
            }
        }
    }

    AddFab {
        objectName: "financeFab"
        visible: controller.addVisible
        iconName: "add"
        text: ""
        Accessible.name: Localization.t(controller.addLabelKey)
        rightPadding: 18
        onClicked: controller.add()
    }
}
