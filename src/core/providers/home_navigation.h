#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The home shell's tabs by index, for C++ and QML (HomeTab.Tasks).
namespace HomeTab {
Q_NAMESPACE
QML_ELEMENT
enum Tab { Dashboard = 0, Projects = 1, Tasks = 2, Finance = 3, More = 4 };
Q_ENUM_NS(Tab)
inline constexpr int kCount = 5;
}  // namespace HomeTab

// The finance screen's sub-tabs by index (FinanceTab.Ledger in QML).
namespace FinanceTab {
Q_NAMESPACE
QML_ELEMENT
enum Tab { Invoices = 0, Incomes = 1, Expenses = 2, Summary = 3, Ledger = 4 };
Q_ENUM_NS(Tab)
inline constexpr int kCount = 5;
}  // namespace FinanceTab

// The holders below take a parent, with no default: this Qt's QML engine
// prefers a default constructor to create() and would make a copy of its
// own that C++ never sees.

// The home shell's tab, a HomeTab value.
class HomeTabController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)

  public:
    explicit HomeTabController(QObject *parent) : QObject(parent) {}
    static HomeTabController *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] int tab() const { return m_tab; }
    void setTab(int tab);

  signals:
    void tabChanged();

  private:
    int m_tab = 0;
};

// A finance sub-tab (a FinanceTab value) the finance screen should show.
class FinanceTabRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasRequest READ hasRequest NOTIFY requestChanged)
    Q_PROPERTY(int tab READ tabOrNone NOTIFY requestChanged)

  public:
    explicit FinanceTabRequest(QObject *parent) : QObject(parent) {}
    static FinanceTabRequest *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] std::optional<int> request() const { return m_request; }
    [[nodiscard]] bool hasRequest() const { return m_request.has_value(); }
    // -1 when there is none.
    [[nodiscard]] int tabOrNone() const { return m_request.value_or(-1); }
    void set(std::optional<int> tab);
    Q_INVOKABLE void clear() { set(std::nullopt); }
    // For the finance screen: the requested sub-tab when it is a FinanceTab,
    // else -1; the request is cleared either way.
    Q_INVOKABLE int take();

  signals:
    void requestChanged();

  private:
    std::optional<int> m_request;
};

// Which view the tasks screen shows.
class TasksViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(TasksView view READ view WRITE setView NOTIFY viewChanged)

  public:
    enum class TasksView { Today, Board, All };
    Q_ENUM(TasksView)

    explicit TasksViewController(QObject *parent) : QObject(parent) {}
    static TasksViewController *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] TasksView view() const { return m_view; }
    void setView(TasksView view);

  signals:
    void viewChanged();

  private:
    TasksView m_view = TasksView::Today;
};

using TasksView = TasksViewController::TasksView;

// Switches the home tab on behalf of other screens.
class HomeNav : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static HomeNav *create(QQmlEngine *, QJSEngine *);

    // Asks the finance screen for a sub-tab, then shows the finance tab.
    Q_INVOKABLE static void toFinance(int subTab);
    Q_INVOKABLE static void toProjects();
    // The tasks tab on its today view.
    Q_INVOKABLE static void toTasks();
};

HomeTabController& homeTabProvider();
FinanceTabRequest& financeTabRequestProvider();
TasksViewController& tasksViewProvider();
