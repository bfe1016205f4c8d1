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

// What one feature may open of another, by name (see Routes). Each route
// hands its opener the caller's context, options and callback unchanged.
QtObject {
    function install() {
        Routes.add("tasks.task-form", (context, options, callback) => TaskSheets.showTaskForm(context, options, callback))
        Routes.add("timer.start", (context, options, callback) => TimerSheets.showStartTimerSheet(context, options, callback))
        Routes.add("timer.stop", (context, options, callback) => TimerSheets.showStopTimerSheet(context, callback))
        // options: {projectUuid, existing, presetTaskUuid}
        Routes.add("timer.manual-time", (context, options, callback) =>
                   TimerSheets.showManualTimeSheet(context, options ? options.projectUuid : "", options, callback))
        Routes.add("finance.income-form", (context, options, callback) => FinanceSheets.showIncomeForm(context, options, callback))
        // options: {record}
        Routes.add("finance.income-remove", (context, options, callback) =>
                   FinanceSheets.confirmAndRemoveIncome(context, options ? options.record : null, callback))
        Routes.add("finance.invoice-form", (context, options) => FinanceSheets.openInvoiceForm(context, options))
        // options: {projectUuid}
        Routes.add("projects.detail", (context, options) => ProjectSheets.openProjectDetail(context, options ? options.projectUuid : ""))
        Routes.add("clients.client-form", (context, options, callback) => ClientSheets.showClientForm(context, options, callback))
        Routes.add("ledger.entry-form", (context, options) => LedgerSheets.showLedgerEntryForm(context, options))
        // The ledger's tab, as a component the finance screen loads.
        Routes.add("ledger.tab", () => ledgerTab)
        Routes.add("security.app-lock-settings", (context, options, callback) =>
                   Ui.showAppSheet(context, appLockSettingsSheet, options || {}, callback))
        Routes.add("calendar.screen", context => push(context, calendarScreen))
        Routes.add("clients.screen", context => push(context, clientsScreen))
        Routes.add("notes.screen", context => push(context, notesScreen))
        Routes.add("reports.screen", context => push(context, reportsScreen))
        Routes.add("support.tickets", context => push(context, ticketsScreen))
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
