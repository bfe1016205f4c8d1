pragma Singleton
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Calendar
import Korvalt.Clients
import Korvalt.Finance
import Korvalt.Ledger
import Korvalt.Notes
import Korvalt.Projects
import Korvalt.Reports
import Korvalt.Security
import Korvalt.Support
import Korvalt.Tasks
import Korvalt.Timer

// What one feature may open of another, under the names Routes holds (see
// route_names.h, which also says what options each takes). Each route hands
// its opener the caller's context, options and callback unchanged.
QtObject {
    function install() {
        Routes.add(Routes.taskForm, (context, options, callback) => TaskSheets.showTaskForm(context, options, callback))
        Routes.add(Routes.timerStart, (context, options, callback) => TimerSheets.showStartTimerSheet(context, options, callback))
        Routes.add(Routes.timerStop, (context, options, callback) => TimerSheets.showStopTimerSheet(context, callback))
        Routes.add(Routes.manualTime, (context, options, callback) =>
                   TimerSheets.showManualTimeSheet(context, options ? options.projectUuid : "", options, callback))
        Routes.add(Routes.incomeForm, (context, options, callback) => FinanceSheets.showIncomeForm(context, options, callback))
        Routes.add(Routes.incomeRemove, (context, options, callback) =>
                   FinanceSheets.confirmAndRemoveIncome(context, options ? options.record : null, callback))
        Routes.add(Routes.invoiceForm, (context, options) => FinanceSheets.openInvoiceForm(context, options))
        Routes.add(Routes.projectDetail, (context, options) => ProjectSheets.openProjectDetail(context, options ? options.projectUuid : ""))
        Routes.add(Routes.clientForm, (context, options, callback) => ClientSheets.showClientForm(context, options, callback))
        Routes.add(Routes.ledgerEntryForm, (context, options) => LedgerSheets.showLedgerEntryForm(context, options))
        Routes.add(Routes.ledgerTab, () => ledgerTab)
        Routes.add(Routes.appLockSettings, (context, options, callback) =>
                   Ui.showAppSheet(context, appLockSettingsSheet, options || {}, callback))
        Routes.add(Routes.calendarScreen, context => push(context, calendarScreen))
        Routes.add(Routes.clientsScreen, context => push(context, clientsScreen))
        Routes.add(Routes.notesScreen, context => push(context, notesScreen))
        Routes.add(Routes.reportsScreen, context => push(context, reportsScreen))
        Routes.add(Routes.ticketsScreen, context => push(context, ticketsScreen))
    }

    function push(context, page) {
        return context.ApplicationWindow.window.pushPage(page)
    }

    property Component ledgerTab: Component { LedgerTab {} }
    property Component appLockSettingsSheet: Component { AppLockSettingsSheet {} }
    property Component calendarScreen: Component { CalendarScreen {} }
    property Component clientsScreen: Component { ClientsScreen {} }
    property Component notesScreen: Component { NotesScreen {} }
    property Component reportsScreen: Component { ReportsScreen {} }
    property Component ticketsScreen: Component { TicketsScreen {} }
}
