/*
 * Holds the navigation state that C++ and QML share, and the moves that change it. HomeNav sets
 * the detail of the target screen first and the home tab second; the setters signal only real
 * changes. A finance request waits in its holder until take() consumes it.
 */
#include "core/providers/home_navigation.h"

#include "core/utils/provider_registry.h"

HomeTabController *HomeTabController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(homeTabProvider());
}

void HomeTabController::setTab(int tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    emit tabChanged();
}

FinanceTabRequest *FinanceTabRequest::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(financeTabRequestProvider());
}

int FinanceTabRequest::take() {
    // Worked out before clear() empties m_request. A request of 3 gives 3, while 7 gives -1; both
    // are used up.
    const int tab =
        m_request && *m_request >= FinanceTab::Invoices && *m_request < FinanceTab::kCount
            ? *m_request
            : -1;
    if (m_request) clear();
    return tab;
}

void FinanceTabRequest::set(std::optional<int> tab) {
    // No request differs from a request for tab 0, so asking for Invoices still signals.
    if (tab == m_request) return;
    m_request = tab;
    emit requestChanged();
}

TasksViewController *TasksViewController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(tasksViewProvider());
}

void TasksViewController::setView(TasksView view) {
    if (view == m_view) return;
    m_view = view;
    emit viewChanged();
}

HomeNav *HomeNav::create(QQmlEngine *, QJSEngine *) {
    static std::unique_ptr<HomeNav> slot;
    return Providers::forQml(Providers::instance(slot, [] { return std::make_unique<HomeNav>(); }));
}

void HomeNav::toFinance(int subTab) {
    // The request goes first, so that whatever reacts to the tab change already finds it.
    financeTabRequestProvider().set(subTab);
    homeTabProvider().setTab(HomeTab::Finance);
}

void HomeNav::toProjects() {
    homeTabProvider().setTab(HomeTab::Projects);
}

void HomeNav::toTasks() {
    // The view is set before the tab, so the tasks tab comes up on Today.
    tasksViewProvider().setView(TasksView::Today);
    homeTabProvider().setTab(HomeTab::Tasks);
}

HomeTabController& homeTabProvider() {
    return Providers::single<HomeTabController>();
}
FinanceTabRequest& financeTabRequestProvider() {
    return Providers::single<FinanceTabRequest>();
}
TasksViewController& tasksViewProvider() {
    return Providers::single<TasksViewController>();
}

#include "moc_home_navigation.cpp"
