#pragma once

#include <array>

// The names under which the app registers what one feature may open of
// another (AppRoutes.qml) and under which views and presenters open it
// (Routes.open). QML reads them as Routes' constants.
namespace RouteNames {
inline constexpr const char *taskForm = "tasks.task-form";
inline constexpr const char *timerStart = "timer.start";
inline constexpr const char *timerStop = "timer.stop";
// options: {projectUuid, existing, presetTaskUuid}
inline constexpr const char *manualTime = "timer.manual-time";
inline constexpr const char *incomeForm = "finance.income-form";
// options: {record}
inline constexpr const char *incomeRemove = "finance.income-remove";
inline constexpr const char *invoiceForm = "finance.invoice-form";
// options: {projectUuid}
inline constexpr const char *projectDetail = "projects.detail";
inline constexpr const char *clientForm = "clients.client-form";
inline constexpr const char *ledgerEntryForm = "ledger.entry-form";
// The ledger's tab, as a component the finance screen loads.
inline constexpr const char *ledgerTab = "ledger.tab";
inline constexpr const char *appLockSettings = "security.app-lock-settings";
inline constexpr const char *calendarScreen = "calendar.screen";
inline constexpr const char *clientsScreen = "clients.screen";
inline constexpr const char *notesScreen = "notes.screen";
inline constexpr const char *reportsScreen = "reports.screen";
inline constexpr const char *ticketsScreen = "support.tickets";

// Every name: the app registers each one.
inline constexpr std::array all{
    taskForm,       timerStart,    timerStop,   manualTime,      incomeForm,   incomeRemove,
    invoiceForm,    projectDetail, clientForm,  ledgerEntryForm, ledgerTab,    appLockSettings,
    calendarScreen, clientsScreen, notesScreen, reportsScreen,   ticketsScreen};
}  // namespace RouteNames
