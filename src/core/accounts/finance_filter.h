#pragma once

#include "core/models/models.h"
#include "core/utils/date_ranges.h"
#include "core/utils/search_query.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

enum class FinancePeriod { all, thisMonth, thisYear, custom };

// What the three finance lists show: a period, a client, a project, invoice
// statuses and a search text. A value: every change makes a new one.
struct FinanceFilter {
    FinancePeriod period = FinancePeriod::all;
    std::optional<QDateTime> customStart;
    // The last day shown, inclusive.
    std::optional<QDateTime> customEnd;
    std::optional<QString> projectUuid;
    std::optional<QString> clientUuid;
    // In the order they were chosen.
    QList<InvoiceStatus> statuses;
    QString query;

    struct Changes {
        std::optional<FinancePeriod> period;
        Clearable<QDateTime> customStart;
        Clearable<QDateTime> customEnd;
        Clearable<QString> projectUuid;
        Clearable<QString> clientUuid;
        std::optional<QList<InvoiceStatus>> statuses;
        std::optional<QString> query;
    };
    [[nodiscard]] FinanceFilter copyWith(const Changes& changes) const;

    // The criteria in force for the card's badge: period, project, client,
    // statuses. The query is not counted.
    [[nodiscard]] int activeCount() const;
    // False only when nothing is chosen and the query is blank.
    [[nodiscard]] bool isActive() const;
    // The period's half-open span, or none for no date limit. Custom runs from
    // the first day's midnight to the last day's midnight + 86,400 s; days in
    // the wrong order give an empty span.
    [[nodiscard]] std::optional<DateRange> range() const;

    bool operator==(const FinanceFilter&) const = default;
};

// The run's one filter, shared by the three finance lists. Never saved;
// cleared at sign-out so the next account starts with nothing of the last.
class FinanceFilterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int period READ periodIndex NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)

  public:
    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit FinanceFilterController(QObject *parent);
    static FinanceFilterController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const FinanceFilter& value() const { return m_value; }
    [[nodiscard]] int periodIndex() const { return int(m_value.period); }
    [[nodiscard]] QString query() const { return m_value.query; }
    [[nodiscard]] int activeCount() const { return m_value.activeCount(); }
    [[nodiscard]] bool isActive() const { return m_value.isActive(); }

    void setPeriod(FinancePeriod period);
    void setCustomStart(const QDateTime& date);
    void setCustomEnd(const QDateTime& date);
    void setProject(const std::optional<QString>& uuid);
    // A chosen client drops a project that is not its own (a project without
    // client counts as another's); all clients keeps the project.
    void setClient(const std::optional<QString>& uuid, const std::vector<Project>& projects);
    void toggleStatus(InvoiceStatus status);
    // As typed, untrimmed.
    Q_INVOKABLE void setQuery(const QString& text);
    // Everything but the query.
    Q_INVOKABLE void clear();
    // Back to the first state, query included.
    void reset();

  signals:
    void changed();

  private:
    void publish(FinanceFilter next);

    FinanceFilter m_value;
};

FinanceFilterController& financeFilterProvider();

// The filter applied to one rebuild's lists. It holds the lists it was made
// from; search texts of their records are kept while those lists live, so a
// rebuild over the same lists joins no fields again.
class FinanceScope {
  public:
    template <class T>
    using List = std::shared_ptr<const std::vector<T>>;

    FinanceScope(FinanceFilter filter, List<Project> projects, List<Invoice> invoices,
                 List<Client> clients);

    [[nodiscard]] const FinanceFilter& filter() const { return m_filter; }
    [[nodiscard]] const std::optional<DateRange>& range() const { return m_range; }

    [[nodiscard]] bool matchesInvoice(const Invoice& invoice) const;
    [[nodiscard]] bool matchesIncome(const PaymentRecord& payment) const;
    [[nodiscard]] bool matchesExpense(const Expense& expense) const;

    // The records of a list that pass, in list order; each list's search
    // texts are cached while it lives.
    [[nodiscard]] std::vector<Invoice> invoicesShown() const;
    // The places in invoices() of those invoices, in list order.
    [[nodiscard]] std::vector<std::size_t> invoiceRowsShown() const;
    // The invoices the scope reads (never null).
    [[nodiscard]] const List<Invoice>& invoices() const { return m_invoices; }
    [[nodiscard]] std::vector<PaymentRecord> incomesShown(
        const List<PaymentRecord>& payments) const;
    [[nodiscard]] std::vector<Expense> expensesShown(const List<Expense>& expenses) const;
    // The places in the given list of the records incomesShown() and
    // expensesShown() give, in list order.
    [[nodiscard]] std::vector<std::size_t> incomeRowsShown(
        const List<PaymentRecord>& payments) const;
    [[nodiscard]] std::vector<std::size_t> expenseRowsShown(const List<Expense>& expenses) const;

    // Make the search texts those calls keep, ahead of the first search,
    // until the deadline; true while some are left.
    bool prepareInvoiceSearch(const QDeadlineTimer& deadline) const;
    bool prepareIncomeSearch(const List<PaymentRecord>& payments,
                             const QDeadlineTimer& deadline) const;
    bool prepareExpenseSearch(const List<Expense>& expenses, const QDeadlineTimer& deadline) const;

    [[nodiscard]] InvoiceStatus effectiveStatus(const Invoice& invoice) const;
    [[nodiscard]] std::optional<QString> incomeProject(const PaymentRecord& payment) const;
    [[nodiscard]] std::optional<QString> incomeClient(const PaymentRecord& payment) const;

    // The filter in one line for export headers.
    [[nodiscard]] QString describe() const;

    // The searched fields of each record, in their order.
    [[nodiscard]] QStringList invoiceFields(const Invoice& invoice) const;
    [[nodiscard]] QStringList incomeFields(const PaymentRecord& payment) const;
    [[nodiscard]] QStringList expenseFields(const Expense& expense) const;

  private:
    [[nodiscard]] bool inRange(const QDateTime& date) const;
    [[nodiscard]] std::optional<QString> invoiceClient(const Invoice& invoice) const;
    [[nodiscard]] bool invoicePassesCriteria(const Invoice& invoice) const;
    [[nodiscard]] bool incomePassesCriteria(const PaymentRecord& payment) const;
    [[nodiscard]] bool expensePassesCriteria(const Expense& expense) const;

    FinanceFilter m_filter;
    std::optional<DateRange> m_range;
    List<Project> m_projects;
    List<Invoice> m_invoices;
    List<Client> m_clients;
    SearchQuery m_search;
    QDateTime m_startOfToday;
};

// A scope over the app's repositories and filter, taken now.
[[nodiscard]] FinanceScope financeScopeProvider();
