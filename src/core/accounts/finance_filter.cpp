/*
 * Holds the filter of the finance lists and decides which invoices, payments and expenses pass it.
 * The controller replaces its FinanceFilter value as a whole and signals only real changes. A
 * FinanceScope is a snapshot of that filter, the lists and today's midnight; it tests a record by
 * its criteria first and by search text last. Joining search texts is the costly part, so they
 * live in caches that outlast a scope, one per kind of record. They can be filled ahead in slices,
 * or row by row while a search runs.
 */
#include "core/accounts/finance_filter.h"

#include "core/finance/finance_vocab.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/models/list_revision.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"

#include <QDebug>
#include <QQmlEngine>

// ---------------------------------------------------------------------------
// FinanceFilter

FinanceFilter FinanceFilter::copyWith(const Changes& changes) const {
    FinanceFilter next = *this;
    // An unset member of Changes keeps the old value. The dates, project and client come as
    // callables because they can also be cleared: no callable means keep, a callable that returns
    // nullopt means clear.
    if (changes.period) next.period = *changes.period;
    if (changes.customStart) next.customStart = changes.customStart();
    if (changes.customEnd) next.customEnd = changes.customEnd();
    if (changes.projectUuid) next.projectUuid = changes.projectUuid();
    if (changes.clientUuid) next.clientUuid = changes.clientUuid();
    if (changes.statuses) next.statuses = *changes.statuses;
    if (changes.query) next.query = *changes.query;
    return next;
}

int FinanceFilter::activeCount() const {
    // A custom period counts once however many of its dates are set, and several statuses count
    // once together. This month, one client and two statuses give 1 + 0 + 1 + 1 = 3. The search
    // text is left out and enters only in isActive().
    return int(period != FinancePeriod::all) + int(projectUuid.has_value()) +
           int(clientUuid.has_value()) + int(!statuses.isEmpty());
}

bool FinanceFilter::isActive() const {
    // A query of spaces alone does not make the filter active.
    return activeCount() > 0 || !query.trimmed().isEmpty();
}

// No value means no date limit, which inRange() takes as every date passing.
std::optional<DateRange> FinanceFilter::range() const {
    switch (period) {
        case FinancePeriod::all:
            return std::nullopt;
        case FinancePeriod::thisMonth:
            return DateRanges::thisMonth();
        case FinancePeriod::thisYear:
            return DateRanges::thisYear();
        case FinancePeriod::custom:
            break;
    }
    if (!customStart && !customEnd) return std::nullopt;
    // One date alone stands for both ends, giving a single day: with only 5 March set, the range
    // starts at its midnight and ends 86,400 s later. With 5 and 7 March the end is counted from
    // the midnight of the 7th.
    const QDateTime first = customStart ? *customStart : *customEnd;
    const QDateTime last = customEnd ? *customEnd : *customStart;
    // As the reports do: the last day ends 86,400 s after its midnight.
    return DateRange{first.date().startOfDay(), last.date().startOfDay().addSecs(86400)};
}

// ---------------------------------------------------------------------------
// FinanceFilterController

FinanceFilterController::FinanceFilterController(QObject *parent) : QObject(parent) {
    try {
        // The step looks the controller up when it runs instead of capturing this, so it holds no
        // pointer that could outlive the object.
        sessionProvider().addSignOutStep([] { financeFilterProvider().reset(); });
    } catch (const std::exception& e) {
        // Only before the store is open, when there is no session to leave.
        qDebug().noquote() << "finance filter: no session to watch:" << e.what();
    }
}

FinanceFilterController *FinanceFilterController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(financeFilterProvider());
}

void FinanceFilterController::publish(FinanceFilter next) {
    // Setting what is already set emits nothing, so listeners do not rebuild. The value is stored
    // before changed() goes out, because listeners read it back from here.
    if (next == m_value) return;
    m_value = std::move(next);
    emit changed();
}

void FinanceFilterController::setPeriod(FinancePeriod period) {
    // The custom dates stay in the value and range() ignores them for other periods, so returning
    // to custom brings them back.
    publish(m_value.copyWith({.period = period}));
}

void FinanceFilterController::setCustomStart(const QDateTime& date) {
    // Picking a date also switches the period to custom, in one change; the other date stays as it
    // was.
    publish(
        m_value.copyWith({.period = FinancePeriod::custom, .customStart = setTo<QDateTime>(date)}));
}

void FinanceFilterController::setCustomEnd(const QDateTime& date) {
    publish(
        m_value.copyWith({.period = FinancePeriod::custom, .customEnd = setTo<QDateTime>(date)}));
}

void FinanceFilterController::setProject(const std::optional<QString>& uuid) {
    publish(m_value.copyWith({.projectUuid = setTo(uuid)}));
}

void FinanceFilterController::setClient(const std::optional<QString>& uuid,
                                        const std::vector<Project>& projects) {
    std::optional<QString> project = m_value.projectUuid;
    // The project is dropped only when it is found in the list and belongs to another client or to
    // none. With a project of client A chosen, picking client B clears it. A project not in the
    // list stays, and so does the project when the client is cleared.
    if (uuid && project) {
        const auto chosen = findByUuid(projects, project);
        if (chosen && chosen->clientUuid != uuid) project = std::nullopt;
    }
    // Both fields go out in one publish, so no listener sees the new client beside the old
    // project.
    publish(m_value.copyWith({.projectUuid = setTo(project), .clientUuid = setTo(uuid)}));
}

void FinanceFilterController::toggleStatus(InvoiceStatus status) {
    QList<InvoiceStatus> next = m_value.statuses;
    // removeOne() returns false when the status was not there, and only then is it added. Removing
    // the last one leaves an empty list, which means no limit by status. The order of choosing is
    // kept and shows in describe().
    if (!next.removeOne(status)) next.append(status);
    publish(m_value.copyWith({.statuses = next}));
}

void FinanceFilterController::setQuery(const QString& text) {
    publish(m_value.copyWith({.query = text}));
}

void FinanceFilterController::clear() {
    // The search text survives here, unlike in reset(), which sign-out uses to empty everything.
    publish(FinanceFilter{.query = m_value.query});
}

void FinanceFilterController::reset() {
    publish(FinanceFilter{});
}

FinanceFilterController& financeFilterProvider() {
    static std::unique_ptr<FinanceFilterController> slot;
    return Providers::instance(slot,
                               [] { return std::make_unique<FinanceFilterController>(nullptr); });
}

// ---------------------------------------------------------------------------
// FinanceScope

namespace {

// The search texts of one list's records, row by row, right while the lists
// they were joined from live unchanged and the language and day are the same.
// A repository changes a list nobody else holds in place, so a list is the
// same only when both its address and its revision are.
class HaystackCache {
  public:
    bool fits(const std::vector<std::shared_ptr<const void>>& sources, std::size_t rows) const {
        // The sizes are compared first so that the loop can index the stored vectors. Language and
        // day belong to the key because the texts contain translated labels and an invoice status
        // that depends on today. A cache never filled has no sources and so does not fit.
        if (sources.size() != m_sources.size() || rows != m_spans.size() ||
            m_language != Formats::language() || m_today != DeviceClock::now().date()) {
            return false;
        }
        for (std::size_t i = 0; i < sources.size(); ++i) {
            // Expiry is tested besides the address, since a new list could be given the address of
            // one already freed. Sources are compared by position, so callers for the same cache
            // must name them in the same order, or they would throw away each other's work.
            if (m_sources[i].expired() || m_raw[i] != sources[i].get() ||
                m_revisions[i] != ListRevision::of(sources[i].get())) {
                return false;
            }
        }
        return true;
    }
    void reset(const std::vector<std::shared_ptr<const void>>& sources, std::size_t rows) {
        m_sources.assign(sources.begin(), sources.end());
        m_raw.clear();
        m_revisions.clear();
        for (const auto& source : sources) {
            m_raw.push_back(source.get());
            m_revisions.push_back(ListRevision::of(source.get()));
        }
        m_language = Formats::language();
        m_today = DeviceClock::now().date();
        // Every row starts as not made; texts are joined only when at() or prepare() comes to
        // them.
        m_spans.assign(rows, Span{});
        m_text.clear();
        m_text.squeeze();
        // An estimate that saves repeated growth, not a limit: 1,000 rows reserve 96,000
        // characters, and longer texts simply extend the block.
        m_text.reserve(qsizetype(rows) * kTypicalLength);
        m_next = 0;
    }
    // The row's text, valid until the next row is made.
    template <class Make>
    QStringView at(std::size_t row, Make&& make) {
        // The row must lie within the count given to the last reset(), so fits() and reset() come
        // first. A length of 0 is a text that was made and is empty, and it is not made again.
        Span& span = m_spans[row];
        if (span.length < 0) keep(span, make());
        return QStringView(m_text).mid(span.from, span.length);
    }
    // Makes the rows not made yet, in order, until the deadline; true while
    // some are left.
    template <class Make>
    bool prepare(Make&& make, const QDeadlineTimer& deadline) {
        while (m_next < m_spans.size()) {
            // m_next moves on even for rows that at() has already made, which are skipped without
            // a look at the deadline.
            const std::size_t row = m_next++;
            if (m_spans[row].length >= 0) continue;
            keep(m_spans[row], make(row));
            // The deadline is checked after a row is made, so a call that finds one to make always
            // gets it done, even with no time left, and repeated calls come to an end.
            if (deadline.hasExpired()) break;
        }
        return m_next < m_spans.size();
    }

  private:
    // Where a row's text lies in m_text; a length below 0 for one not made.
    struct Span {
        qsizetype from = 0;
        qsizetype length = -1;
    };
    static constexpr qsizetype kTypicalLength = 96;

    void keep(Span& span, const QString& text) {
        // Texts are appended in the order they are made. If row 7 comes first with 40 characters
        // it lies at 0, and the next row made starts at 40. The append can move the whole block,
        // which is what ends earlier views.
        span.from = m_text.size();
        span.length = text.size();
        m_text.append(text);
    }

    // Weak references, so the cache neither keeps old lists alive nor counts as a holder of them.
    // The entries of m_raw and m_revisions belong to the same positions.
    std::vector<std::weak_ptr<const void>> m_sources;
    std::vector<const void *> m_raw;
    std::vector<quint64> m_revisions;
    QString m_language;
    QDate m_today;
    // Every row's text side by side, in the order they were made (mostly the
    // rows' own): a search reads one block of memory from start to end
    // instead of a text of its own per record.
    QString m_text;
    std::vector<Span> m_spans;
    // The first row prepare() has not yet looked at; rows behind it are all made.
    std::size_t m_next = 0;
};

// The cache is shared by all scopes, so it outlives the one that filled it. Each kind of record
// has its own, and searching payments does not discard the invoice texts. Nothing here locks, so
// the scopes' search methods must be used from one thread.
HaystackCache& invoiceCache() {
    static HaystackCache cache;
    return cache;
}
HaystackCache& incomeCache() {
    static HaystackCache cache;
    return cache;
}
HaystackCache& expenseCache() {
    static HaystackCache cache;
    return cache;
}

template <class T>
std::shared_ptr<const std::vector<T>> orEmpty(std::shared_ptr<const std::vector<T>> list) {
    // Lets the scope dereference its lists without testing for null.
    return list ? list : std::make_shared<const std::vector<T>>();
}

QString nameOf(const std::vector<Client>& clients, const std::optional<QString>& uuid) {
    // A missing or unknown uuid gives an empty string, which adds no words to a search text.
    const auto client = findByUuid(clients, uuid);
    return client ? client->name : QString();
}

QString titleOf(const std::vector<Project>& projects, const std::optional<QString>& uuid) {
    const auto project = findByUuid(projects, uuid);
    return project ? project->title : QString();
}

}  // namespace

// The range and the search are built from m_filter, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so m_filter has to be declared
// before them. The range and today's midnight stay fixed for the life of the scope.
FinanceScope::FinanceScope(FinanceFilter filter, List<Project> projects, List<Invoice> invoices,
                           List<Client> clients)
    : m_filter(std::move(filter))
    , m_range(m_filter.range())
    , m_projects(orEmpty(std::move(projects)))
    , m_invoices(orEmpty(std::move(invoices)))
    , m_clients(orEmpty(std::move(clients)))
    , m_search(m_filter.query)
    , m_startOfToday(startOfToday()) {}

FinanceScope financeScopeProvider() {
    return FinanceScope(financeFilterProvider().value(), projectsRepoProvider().list(),
                        invoicesRepoProvider().list(), clientsRepoProvider().list());
}

bool FinanceScope::inRange(const QDateTime& date) const {
    // Without a range the date is not looked at, so an invalid one passes too.
    return !m_range || DateRanges::inRange(date, m_range->start, m_range->end);
}

InvoiceStatus FinanceScope::effectiveStatus(const Invoice& invoice) const {
    // Today's midnight is taken once per rebuild.
    return MoneyRules::effectiveStatus(invoice, m_startOfToday);
}

std::optional<QString> FinanceScope::incomeProject(const PaymentRecord& payment) const {
    // The leading :: reaches the free function; inside the class the member of the same name hides
    // it.
    return ::incomeProject(payment, *m_invoices);
}

std::optional<QString> FinanceScope::incomeClient(const PaymentRecord& payment) const {
    return ::incomeClient(payment, *m_invoices, *m_projects);
}

std::optional<QString> FinanceScope::invoiceClient(const Invoice& invoice) const {
    // The invoice's own client wins over the client of its project, which is only the fallback.
    if (MoneyRules::hasValue(invoice.clientUuid)) return invoice.clientUuid;
    return clientOfProject(*m_projects, invoice.projectUuid);
}

QStringList FinanceScope::invoiceFields(const Invoice& invoice) const {
    // The status is the effective one, so this text can change with the day alone. Numbers are
    // written without group separators: a total of 1500 is searched as 1500. Whatever list is read
    // here must also be among the cache sources of both invoice search methods.
    QStringList fields{invoice.number,
                       invoice.notes,
                       invoiceStatusLabel(effectiveStatus(invoice)),
                       nameOf(*m_clients, invoiceClient(invoice)),
                       titleOf(*m_projects, invoice.projectUuid),
                       QString::number(invoice.total())};
    for (const InvoiceItem& item : invoice.items) fields.append(item.title);
    return fields;
}

QStringList FinanceScope::incomeFields(const PaymentRecord& payment) const {
    // The number of the paid invoice is included, so a payment can be found by it; without an
    // invoice that field is empty.
    const auto invoice = findByUuid(*m_invoices, payment.invoiceUuid);
    return {payment.note,
            payMethodLabel(payment.method),
            QString::number(payment.amount),
            titleOf(*m_projects, incomeProject(payment)),
            nameOf(*m_clients, incomeClient(payment)),
            invoice ? invoice->number : QString()};
}

QStringList FinanceScope::expenseFields(const Expense& expense) const {
    // No client name is read here, which is why the expense cache leaves m_clients out of its
    // sources. Adding one means adding that list in both expenseRowsShown() and
    // prepareExpenseSearch().
    return {expense.note, expenseCategoryLabel(expense.category), QString::number(expense.amount),
            titleOf(*m_projects, expense.projectUuid)};
}

bool FinanceScope::invoicePassesCriteria(const Invoice& invoice) const {
    if (!inRange(invoice.issueDate)) return false;
    // Either status is enough: an invoice stored with one status and counted today under another
    // is shown when either of the two is chosen. Payments are tested by the effective status
    // alone.
    if (!m_filter.statuses.isEmpty() && !m_filter.statuses.contains(effectiveStatus(invoice)) &&
        !m_filter.statuses.contains(invoice.status)) {
        return false;
    }
    // An invoice without a project does not equal the chosen one and fails, as it does below when
    // no client can be found for it.
    if (m_filter.projectUuid && invoice.projectUuid != m_filter.projectUuid) return false;
    if (m_filter.clientUuid && invoiceClient(invoice) != m_filter.clientUuid) return false;
    return true;
}

bool FinanceScope::incomePassesCriteria(const PaymentRecord& payment) const {
    if (!inRange(payment.date)) return false;
    if (!m_filter.statuses.isEmpty()) {
        // A payment whose invoice is gone counts as one without invoice.
        const auto invoice = findByUuid(*m_invoices, payment.invoiceUuid);
        // Once any status is chosen, payments without an invoice drop out, since they have no
        // status to compare.
        if (!invoice || !m_filter.statuses.contains(effectiveStatus(*invoice))) return false;
    }
    if (m_filter.projectUuid && incomeProject(payment) != m_filter.projectUuid) return false;
    if (m_filter.clientUuid && incomeClient(payment) != m_filter.clientUuid) return false;
    return true;
}

bool FinanceScope::expensePassesCriteria(const Expense& expense) const {
    // Chosen statuses do not touch expenses, which have none. An expense reaches a client only
    // through its project, so one whose project leads to no client fails when a client is chosen.
    if (!inRange(expense.date)) return false;
    if (m_filter.projectUuid && expense.projectUuid != m_filter.projectUuid) return false;
    if (m_filter.clientUuid &&
        clientOfProject(*m_projects, expense.projectUuid) != m_filter.clientUuid) {
        return false;
    }
    return true;
}

bool FinanceScope::matchesInvoice(const Invoice& invoice) const {
    // Tests a single record and joins its fields afresh without the cache. The criteria come
    // first, and an empty search joins nothing.
    return invoicePassesCriteria(invoice) &&
           (m_search.isEmpty() || m_search.matches(invoiceFields(invoice)));
}

bool FinanceScope::matchesIncome(const PaymentRecord& payment) const {
    return incomePassesCriteria(payment) &&
           (m_search.isEmpty() || m_search.matches(incomeFields(payment)));
}

bool FinanceScope::matchesExpense(const Expense& expense) const {
    return expensePassesCriteria(expense) &&
           (m_search.isEmpty() || m_search.matches(expenseFields(expense)));
}

std::vector<Invoice> FinanceScope::invoicesShown() const {
    const auto& invoices = *m_invoices;
    std::vector<Invoice> shown;
    // Copies the records in list order; invoiceRowsShown() gives the positions without the copies.
    for (const std::size_t row : invoiceRowsShown()) shown.push_back(invoices[row]);
    return shown;
}

std::vector<std::size_t> FinanceScope::invoiceRowsShown() const {
    const auto& invoices = *m_invoices;
    HaystackCache& cache = invoiceCache();
    // The cache is touched only when there is something to search for. After this step it holds
    // one span per row, which makes at() valid for every row below.
    if (!m_search.isEmpty()) {
        const std::vector<std::shared_ptr<const void>> sources{m_invoices, m_clients, m_projects};
        if (!cache.fits(sources, invoices.size())) cache.reset(sources, invoices.size());
    }
    std::vector<std::size_t> shown;
    for (std::size_t row = 0; row < invoices.size(); ++row) {
        const Invoice& invoice = invoices[row];
        if (!invoicePassesCriteria(invoice)) continue;
        // The lambda runs only for a row whose text is not made yet. The view it yields is
        // compared at once, before the next row can move the block. Rows that fail the criteria
        // never have their text joined here.
        if (!m_search.isEmpty() && !m_search.matchesNormalized(cache.at(row, [&] {
                return SearchQuery::haystack(invoiceFields(invoice));
            }))) {
            continue;
        }
        shown.push_back(row);
    }
    return shown;
}

std::vector<PaymentRecord> FinanceScope::incomesShown(const List<PaymentRecord>& list) const {
    std::vector<PaymentRecord> shown;
    // A null list yields no rows, so it is never dereferenced here.
    for (const std::size_t row : incomeRowsShown(list)) shown.push_back((*list)[row]);
    return shown;
}

std::vector<std::size_t> FinanceScope::incomeRowsShown(const List<PaymentRecord>& list) const {
    if (!list) return {};
    const auto& payments = *list;
    HaystackCache& cache = incomeCache();
    if (!m_search.isEmpty()) {
        // All four lists feed incomeFields(): the project and client of a payment are found
        // through its invoice, so a change in any of them makes the texts stale.
        const std::vector<std::shared_ptr<const void>> sources{list, m_invoices, m_projects,
                                                               m_clients};
        if (!cache.fits(sources, payments.size())) cache.reset(sources, payments.size());
    }
    std::vector<std::size_t> shown;
    for (std::size_t row = 0; row < payments.size(); ++row) {
        const PaymentRecord& payment = payments[row];
        if (!incomePassesCriteria(payment)) continue;
        if (!m_search.isEmpty() && !m_search.matchesNormalized(cache.at(row, [&] {
                return SearchQuery::haystack(incomeFields(payment));
            }))) {
            continue;
        }
        shown.push_back(row);
    }
    return shown;
}

std::vector<Expense> FinanceScope::expensesShown(const List<Expense>& list) const {
    std::vector<Expense> shown;
    for (const std::size_t row : expenseRowsShown(list)) shown.push_back((*list)[row]);
    return shown;
}

std::vector<std::size_t> FinanceScope::expenseRowsShown(const List<Expense>& list) const {
    if (!list) return {};
    const auto& expenses = *list;
    HaystackCache& cache = expenseCache();
    if (!m_search.isEmpty()) {
        // The same two sources, in the same order, as in prepareExpenseSearch(), so texts made
        // ahead are found here.
        const std::vector<std::shared_ptr<const void>> sources{list, m_projects};
        if (!cache.fits(sources, expenses.size())) cache.reset(sources, expenses.size());
    }
    std::vector<std::size_t> shown;
    for (std::size_t row = 0; row < expenses.size(); ++row) {
        const Expense& expense = expenses[row];
        if (!expensePassesCriteria(expense)) continue;
        if (!m_search.isEmpty() && !m_search.matchesNormalized(cache.at(row, [&] {
                return SearchQuery::haystack(expenseFields(expense));
            }))) {
            continue;
        }
        shown.push_back(row);
    }
    return shown;
}

bool FinanceScope::prepareInvoiceSearch(const QDeadlineTimer& deadline) const {
    const auto& invoices = *m_invoices;
    HaystackCache& cache = invoiceCache();
    const std::vector<std::shared_ptr<const void>> sources{m_invoices, m_clients, m_projects};
    // Checked on every call: if a list changed between two slices, the work starts again from the
    // first row.
    if (!cache.fits(sources, invoices.size())) cache.reset(sources, invoices.size());
    // Makes the text of every invoice, whether or not it passes the criteria, so the work stays
    // useful when the filter changes. True asks the caller to come back for the rest.
    return cache.prepare(
        [&](std::size_t row) { return SearchQuery::haystack(invoiceFields(invoices[row])); },
        deadline);
}

bool FinanceScope::prepareIncomeSearch(const List<PaymentRecord>& list,
                                       const QDeadlineTimer& deadline) const {
    // False means nothing is left, so a caller does not come back for a list that is not there.
    if (!list) return false;
    const auto& payments = *list;
    HaystackCache& cache = incomeCache();
    const std::vector<std::shared_ptr<const void>> sources{list, m_invoices, m_projects, m_clients};
    if (!cache.fits(sources, payments.size())) cache.reset(sources, payments.size());
    return cache.prepare(
        [&](std::size_t row) { return SearchQuery::haystack(incomeFields(payments[row])); },
        deadline);
}

bool FinanceScope::prepareExpenseSearch(const List<Expense>& list,
                                        const QDeadlineTimer& deadline) const {
    if (!list) return false;
    const auto& expenses = *list;
    HaystackCache& cache = expenseCache();
    const std::vector<std::shared_ptr<const void>> sources{list, m_projects};
    if (!cache.fits(sources, expenses.size())) cache.reset(sources, expenses.size());
    return cache.prepare(
        [&](std::size_t row) { return SearchQuery::haystack(expenseFields(expenses[row])); },
        deadline);
}

// Builds one line from the filter, in fixed order: search, period, statuses, client, project.
// Search and statuses appear only when set; the period, client and project are always named, with
// a wording for "all" when nothing is chosen.
QString FinanceScope::describe() const {
    const QString listSeparator = Formats::listSeparator();
    QStringList parts;
    const QString query = m_filter.query.trimmed();
    if (!query.isEmpty())
        parts.append(Localization::text("common.search") + Formats::colon() + query);

    switch (m_filter.period) {
        case FinancePeriod::all:
            parts.append(Localization::text("finance.filter_all_time"));
            break;
        case FinancePeriod::thisMonth:
            parts.append(Localization::text("reports.this_month"));
            break;
        case FinancePeriod::thisYear:
            parts.append(Localization::text("reports.this_year"));
            break;
        case FinancePeriod::custom:
            // The range ends one day after the last day's midnight, so 86,400 s are taken off to
            // print that day: for 5 to 7 March the end goes back to midnight of the 7th. With no
            // dates chosen, both sides get the text for a missing date.
            parts.append(m_range ? Formats::date(m_range->start) + QStringLiteral(" \u2014 ") +
                                       Formats::date(m_range->end.addSecs(-86400))
                                 : Formats::date(std::optional<QDateTime>()) +
                                       QStringLiteral(" \u2014 ") +
                                       Formats::date(std::optional<QDateTime>()));
            break;
    }

    if (!m_filter.statuses.isEmpty()) {
        QStringList labels;
        for (InvoiceStatus status : m_filter.statuses) labels.append(invoiceStatusLabel(status));
        parts.append(Localization::text("projects.status") + Formats::colon() +
                     labels.join(listSeparator));
    }

    parts.append(Localization::text("reports.client") + Formats::colon() +
                 (m_filter.clientUuid ? nameOf(*m_clients, m_filter.clientUuid)
                                      : Localization::text("reports.all_clients")));
    parts.append(Localization::text("reports.project") + Formats::colon() +
                 (m_filter.projectUuid ? titleOf(*m_projects, m_filter.projectUuid)
                                       : Localization::text("reports.all_projects")));
    return parts.join(QStringLiteral("   \u00B7   "));
}

#include "moc_finance_filter.cpp"
