/*
 * Turns the finance records into the rows of one tab and runs that tab's export and invoice
 * deletion. Each change of records, filter or language ends in rebuild, which takes a fresh scope,
 * lets the tab's builder fill its data member and rows, and hands the rows to the model. While the
 * page is hidden, rebuild just marks the rows stale, and ensureBuilt or setShown catches up later.
 * The data members and the scope stay behind after a rebuild, so the count and the exports
 * describe the same records as the rows.
 */
#include "features/finance/finance_list_presenter.h"

#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/screens/ahead_work.h"
#include "core/screens/screen_call.h"
#include "core/shared/finance_form_common.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "features/finance/finance_exports.h"
#include "features/finance/finance_lists.h"

namespace {

// Also marks an invoice with nothing left to pay, and the income total.
const QString kReceived = QStringLiteral("#1DB954");
const QString kRemaining = QStringLiteral("#F59E0B");
const QString kExpense = QStringLiteral("#C2410C");

using l10n::t;

// The value becomes finished text here; isCount tells the formatter that it is a number of records
// and not an amount. An empty colour means the item sets none.
QVariantMap totalsItem(const char *label, qint64 value, const QString& color, bool isCount) {
    return {{QStringLiteral("label"), t(label)},
            {QStringLiteral("value"), formatTotalsItem(value, isCount)},
            {QStringLiteral("color"), color}};
}

// The key is the same on all tabs and in each rebuild, which lets an update recognise the row.
RowListModel::Row filterRow() {
    return FinanceListModel::row(QStringLiteral("filter"), {.kind = QStringLiteral("filter")});
}

// A list the filter emptied says so in its title; one with no records at all
// says that, with its hint when it has one.
RowListModel::Row emptyRow(const FinanceScope& scope, const char *icon, const char *title,
                           const char *hint, const char *action) {
    // An active filter wins over the tab's own texts: the title becomes "no match" and the hint is
    // dropped, since advice for an empty book would mislead there. The action label stays in both
    // cases.
    const bool filtered = scope.filter().isActive();
    return FinanceListModel::row(QStringLiteral("empty"),
                                 {.kind = QStringLiteral("empty"),
                                  .title = t(filtered ? "finance.filter_no_match" : title),
                                  .subtitle = filtered || !hint ? QString() : t(hint),
                                  .icon = QString::fromLatin1(icon),
                                  .actionLabel = t(action)});
}

}  // namespace

// The order here, in Values and in row() must be the same, because a row's values are matched to
// roles by position. A new role needs its place in all three, and in the enum.
FinanceListModel::FinanceListModel(QObject *parent)
    : RowListModel({{KindRole, "kind"},
                    {UuidRole, "uuid"},
                    {TitleRole, "title"},
                    {SubtitleRole, "subtitle"},
                    {AmountTextRole, "amountText"},
                    {ReceivedTextRole, "receivedText"},
                    {RemainingTextRole, "remainingText"},
                    {RemainingColorRole, "remainingColor"},
                    {StatusLabelRole, "statusLabel"},
                    {StatusColorRole, "statusColor"},
                    {IconRole, "icon"},
                    {CountTextRole, "countText"},
                    {IsFirstRole, "isFirst"},
                    {ItemsRole, "items"},
                    {ActionLabelRole, "actionLabel"}},
                   parent) {}

// Positional: a value out of place would show under another role without any error, as most of
// them are strings.
RowListModel::Row FinanceListModel::row(QString key, const Values& v) {
    return Row{std::move(key),
               {v.kind, v.uuid, v.title, v.subtitle, v.amountText, v.receivedText, v.remainingText,
                v.remainingColor, v.statusLabel, v.statusColor, v.icon, v.countText, v.isFirst,
                v.items, v.actionLabel}};
}

FinanceListPresenter::FinanceListPresenter(QObject *parent) : ScreenReporter(parent) {
    // Shared by all the repositories whatever the tab, since a tab draws on more than its own
    // records: an invoice row, for one, shows a client's name and sums from payments. These are
    // updates in place, not resets.
    const auto changed = [this] { rebuild(false); };
    connect(&invoicesRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&paymentRecordsRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&expensesRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    // Rows follow a filter change by key, so the filter card's row keeps its
    // delegate and the list its place.
    connect(&financeFilterProvider(), &FinanceFilterController::changed, this, [this] {
        // Sent for any filter change, not just a new search text, and before the rows are rebuilt.
        emit queryChanged();
        rebuild(false);
    });
    connect(&localizationProvider(), &Localization::languageChanged, this,
            [this] { rebuild(true); });
    // Built when first asked for: made by QML, once its tab and sight are set.
    m_stale = true;
    // The first fill is a reset, as there are no earlier rows to match by key.
    m_staleReset = true;
}

void FinanceListPresenter::ensureBuilt() {
    // Harmless to call from any getter: with nothing owed, or the page hidden, it does nothing.
    // rebuild clears the stale mark before it signals, so a getter read from a handler of rebuilt
    // does not start a second build.
    if (m_stale && m_complete && m_shown) rebuild(m_staleReset);
}

void FinanceListPresenter::componentComplete() {
    m_complete = true;
    // Does nothing if reading the rows has already built them.
    ensureBuilt();
}

void FinanceListPresenter::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownChanged();
    // m_shown has to be set by now, or rebuild would put the work off again. A page that comes
    // back with nothing changed keeps its rows as they are.
    if (m_shown && m_stale) rebuild(m_staleReset);
}

void FinanceListPresenter::setTab(int tab) {
    // A number outside the three tabs is ignored, so the default branches of the switches below
    // stand for expenses.
    if (tab == m_tab || tab < FinanceTab::Invoices || tab > FinanceTab::Expenses) return;
    m_tab = tab;
    emit tabChanged();
    // A reset, because the rows of two tabs have no records in common. On a hidden page it is put
    // off like any other rebuild.
    rebuild(true);
}

QString FinanceListPresenter::query() const {
    return financeFilterProvider().query();
}

int FinanceListPresenter::shownCount() const {
    // A property getter has to be const, yet this may be the first read after a put-off rebuild,
    // which must run before the count is right.
    const_cast<FinanceListPresenter *>(this)->ensureBuilt();
    switch (m_tab) {
        case FinanceTab::Invoices:
            // Counts records, not rows: three invoices give 3 here but five rows, with the filter
            // and the totals.
            return int(m_invoices.shown.size());
        case FinanceTab::Incomes:
            return int(m_incomes.shown.size());
        default:
            return int(m_expenses.shown.size());
    }
}

QString FinanceListPresenter::searchHint() const {
    switch (m_tab) {
        case FinanceTab::Invoices:
            return t("finance.search_hint");
        case FinanceTab::Incomes:
            return t("finance.search_hint_incomes");
        default:
            return t("finance.search_hint_expenses");
    }
}

void FinanceListPresenter::setFilterExpanded(bool expanded) {
    if (expanded == m_filterExpanded) return;
    m_filterExpanded = expanded;
    emit filterExpandedChanged();
}

void FinanceListPresenter::setQuery(const QString& text) {
    // Nothing is stored here. The controller's change signal brings queryChanged and the rebuild.
    financeFilterProvider().setQuery(text);
}

void FinanceListPresenter::rebuild(bool reset) {
    if (!m_complete || !m_shown) {
        m_stale = true;
        // A reset once owed stays owed. If the language changes while the page is hidden (reset)
        // and a payment is then saved (no reset), the catch-up still resets.
        m_staleReset = m_staleReset || reset;
        return;
    }
    // Both marks are cleared before any work, so that getters called during the signals below find
    // nothing left to do.
    m_stale = false;
    m_staleReset = false;
    // Kept as a member so that a later export uses the scope these rows were made with.
    m_scope.emplace(financeScopeProvider());
    QList<RowListModel::Row> rows;
    switch (m_tab) {
        case FinanceTab::Invoices:
            rows = invoiceRows(*m_scope);
            break;
        case FinanceTab::Incomes:
            rows = incomeRows(*m_scope);
            break;
        default:
            rows = expenseRows(*m_scope);
            break;
    }
    // A reset replaces the whole list; an update matches rows by key, so the view can keep its
    // place.
    if (reset)
        m_rows.reset(std::move(rows));
    else
        m_rows.update(std::move(rows));
    emit rebuilt();
    // The first search finds this tab's search texts made.
    AheadWork::instance().post(this, [tab = m_tab](const QDeadlineTimer& deadline) {
        return prepareSearch(tab, deadline);
    });
}

bool FinanceListPresenter::prepareSearch(int tab, const QDeadlineTimer& deadline) {
    // Static, with a scope of its own, so a slice of this work neither reads nor changes the
    // presenter's members.
    const FinanceScope scope = financeScopeProvider();
    switch (tab) {
        case FinanceTab::Invoices:
            return scope.prepareInvoiceSearch(deadline);
        case FinanceTab::Incomes:
            return scope.prepareIncomeSearch(paymentRecordsRepoProvider().list(), deadline);
        default:
            return scope.prepareExpenseSearch(expensesRepoProvider().list(), deadline);
    }
}

QList<RowListModel::Row> FinanceListPresenter::invoiceRows(const FinanceScope& scope) {
    // Stored before the check for an empty list, so the count and the export also see that nothing
    // is shown.
    m_invoices = InvoicesTabData::build(scope, paymentRecordsRepoProvider().items());
    const auto& clients = clientsRepoProvider().items();
    QList<RowListModel::Row> rows{filterRow()};
    // Two more for the filter row and the totals or empty row.
    rows.reserve(qsizetype(m_invoices.shown.size()) + 2);
    if (m_invoices.shown.empty()) {
        rows.append(emptyRow(scope, "receipt_long", "finance.empty_invoices",
                             "finance.empty_invoices_sub", "finance.invoice_new"));
        return rows;
    }
    rows.append(FinanceListModel::row(
        QStringLiteral("totals"),
        {.kind = QStringLiteral("totals"),
         .items = {totalsItem("finance.total", m_invoices.total, {}, false),
                   totalsItem("projects.received", m_invoices.receivedSum, kReceived, false),
                   totalsItem("finance.remaining", m_invoices.remaining, kRemaining, false)}}));
    // Made once before the loop, as they are the same for each invoice.
    const QString receivedLabel = t("projects.received") + Formats::colon();
    const QString remainingLabel = t("finance.remaining") + Formats::colon();
    for (const Invoice *shown : m_invoices.shown) {
        const Invoice& invoice = *shown;
        QStringList line;
        // The client's present name comes first, so a rename shows on old invoices. If the client
        // is not found, the name kept on the invoice is used; if that is empty too, the line holds
        // just the date.
        if (const auto client = findByUuid(clients, invoice.clientUuid))
            line.append(client->name);
        else if (!invoice.clientName.isEmpty())
            line.append(invoice.clientName);
        line.append(Formats::date(invoice.issueDate));
        // The status as the scope works it out, not the stored field. Label and colour both come
        // from it, so they cannot disagree.
        const InvoiceStatus status = scope.effectiveStatus(invoice);
        // Decides the colour below: 0 or less, meaning paid in full or overpaid, is green, and
        // from 1 up it is amber.
        const qint64 left = m_invoices.remainingFor(invoice);
        rows.append(FinanceListModel::row(
            invoice.uuid,
            {.kind = QStringLiteral("invoice"),
             .uuid = invoice.uuid,
             .title = invoice.number,
             .subtitle = FinanceForm::dottedLine(line),
             .amountText = moneyWithUnit(invoice.total()),
             .receivedText = receivedLabel + Formats::money(m_invoices.receivedFor(invoice)),
             .remainingText = remainingLabel + Formats::money(left),
             .remainingColor = left < 1 ? kReceived : kRemaining,
             .statusLabel = invoiceStatusLabel(status),
             .statusColor = invoiceStatusColor(status).name()}));
    }
    return rows;
}

QList<RowListModel::Row> FinanceListPresenter::incomeRows(const FinanceScope& scope) {
    m_incomes = IncomesTabData::build(scope, paymentRecordsRepoProvider().list());
    QList<RowListModel::Row> rows{filterRow()};
    // One row per record, one per month header, and two for the filter and the totals.
    rows.reserve(qsizetype(m_incomes.shown.size() + m_incomes.groups.size()) + 2);
    if (m_incomes.shown.empty()) {
        rows.append(
            emptyRow(scope, "payments", "finance.empty_incomes", nullptr, "finance.income_new"));
        return rows;
    }
    rows.append(FinanceListModel::row(
        QStringLiteral("totals"),
        {.kind = QStringLiteral("totals"),
         .items = {totalsItem("finance.total_income", m_incomes.total, kReceived, false),
                   totalsItem("finance.count", qint64(m_incomes.shown.size()), {}, true)}}));
    const QString unit = u' ' + t("common.toman");
    // Each group is a run of indexes into shown, given by its first index and its count. Groups
    // (0, 3) and (3, 2) give a header, records 0 to 2, a header, then records 3 and 4: with the
    // filter and totals, nine rows.
    for (std::size_t g = 0; g < m_incomes.groups.size(); ++g) {
        const IncomeMonthGroup& group = m_incomes.groups[g];
        // The year is part of the key because the same month comes back each year, and two rows
        // must not share a key. The key holds while the month's sum changes, so an update can
        // match the header.
        rows.append(
            FinanceListModel::row(QStringLiteral("month-%1-%2").arg(group.year).arg(group.month),
                                  {.kind = QStringLiteral("header"),
                                   .title = jalaliMonthTitle(group.year, group.month),
                                   .amountText = Formats::money(group.sum) + unit,
                                   .countText = Formats::number(group.count),
                                   .isFirst = g == 0}));
        // The tile reads the record itself.
        for (int i = group.first; i < group.first + group.count; ++i) {
            // shown holds pointers to records. The row takes just the uuid, which is also its key.
            const PaymentRecord& p = *m_incomes.shown[std::size_t(i)];
            rows.append(
                FinanceListModel::row(p.uuid, {.kind = QStringLiteral("income"), .uuid = p.uuid}));
        }
    }
    return rows;
}

QList<RowListModel::Row> FinanceListPresenter::expenseRows(const FinanceScope& scope) {
    // Unlike incomes there are no month groups: rows follow the order of shown, so four expenses
    // make six rows.
    m_expenses = ExpensesTabData::build(scope, expensesRepoProvider().list());
    QList<RowListModel::Row> rows{filterRow()};
    rows.reserve(qsizetype(m_expenses.shown.size()) + 2);
    if (m_expenses.shown.empty()) {
        rows.append(emptyRow(scope, "shopping_bag", "finance.empty_expenses",
                             "finance.empty_expenses_sub", "finance.expense_new"));
        return rows;
    }
    rows.append(FinanceListModel::row(
        QStringLiteral("totals"),
        {.kind = QStringLiteral("totals"),
         .items = {totalsItem("finance.total_expenses", m_expenses.total, kExpense, false),
                   totalsItem("finance.count", qint64(m_expenses.shown.size()), {}, true)}}));
    // The tile reads the record itself.
    for (const Expense *e : m_expenses.shown)
        rows.append(
            FinanceListModel::row(e->uuid, {.kind = QStringLiteral("expense"), .uuid = e->uuid}));
    return rows;
}

void FinanceListPresenter::exportAs(int format) {
    // Catches up on a put-off rebuild first. On a hidden page this does nothing, and the export
    // uses what the last build left.
    ensureBuilt();
    // No scope means that no rebuild has run yet, so there is nothing to export.
    if (!m_scope) return;
    const auto& clients = clientsRepoProvider().items();
    const auto& invoices = invoicesRepoProvider().items();
    const auto& projects = projectsRepoProvider().items();
    FinanceExportDoc doc;
    switch (m_tab) {
        case FinanceTab::Invoices:
            // shown holds pointers into the records, so copies are passed on. The finished
            // document then holds its own text while the export runs on after this call returns.
            doc = FinanceExports::invoices(copiesOf(m_invoices.shown),
                                           paymentRecordsRepoProvider().items(),
                                           m_invoices.received, clients, invoices, *m_scope);
            break;
        case FinanceTab::Incomes:
            doc = FinanceExports::incomes(copiesOf(m_incomes.shown), clients, invoices, projects,
                                          *m_scope, m_incomes.total);
            break;
        default:
            doc = FinanceExports::expenses(copiesOf(m_expenses.shown), projects, *m_scope,
                                           m_expenses.total);
            break;
    }
    // Any number other than the CSV one means PDF.
    const auto chosen = format == int(ExportFormat::Csv) ? ExportFormat::Csv : ExportFormat::Pdf;
    ScreenCall::start(this, FinanceExports::run(chosen, std::move(doc)), "finance list export",
                      [this](CsvExportOutcome outcome) {
                          // Cancelled matches neither test and so stays silent. A PDF export also
                          // ends that way, so neither signal is sent for it.
                          if (outcome == CsvExportOutcome::Saved)
                              emit done(QStringLiteral("reports.csv_saved"));
                          if (outcome == CsvExportOutcome::Failed)
                              emit failed(QStringLiteral("reports.csv_failed"));
                      });
}

void FinanceListPresenter::deleteInvoice(const QString& uuid) {
    // Called from QML, which cannot handle a C++ exception, so each one is turned into a log line
    // and a failed signal. Success sends no signal from here: the rows follow through the
    // repositories' itemsChanged.
    try {
        Settlement::deleteInvoiceCascade(paymentRecordsRepoProvider(), invoicesRepoProvider(),
                                         uuid);
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "invoice delete failed:" << e.what();
        emit failed(QStringLiteral("common.delete_failed"));
    } catch (...) {
        qCDebug(lcUi).noquote() << "invoice delete failed";
        emit failed(QStringLiteral("common.delete_failed"));
    }
}

#include "moc_finance_list_presenter.cpp"
