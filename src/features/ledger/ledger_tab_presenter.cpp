/*
 * Turns one month of ledger entries into display texts and grouped rows, and carries out the tab's
 * actions. rebuild is the centre: it computes m_figures from the three repositories for m_month,
 * then derives the texts and rows from them. It runs on a month change and on a change in any of
 * the repositories, so togglePaidTask only saves and leaves the display to that. Export reads the
 * figures and rules of the last rebuild.
 */
#include "features/ledger/ledger_tab_presenter.h"

#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "features/ledger/ledger_export.h"
#include "features/ledger/ledger_scheduling.h"

#include <QCoroSignal>

namespace {
// The store writes at once; as a task its failure reaches ScreenCall.
QCoro::Task<void> saveEntry(EntityRepo<LedgerEntry>& repo, LedgerEntry entry) {
    repo.save(entry);
    co_return;
}
}  // namespace

LedgerTabPresenter::LedgerTabPresenter(QObject *parent)
    : ScreenReporter(parent), m_month(LedgerMonth::of(DeviceClock::now())), m_rows(this) {
    // A repository change keeps the month, so it updates the rows instead of resetting them.
    const auto changed = [this] { rebuild(false); };
    connect(&ledgerEntriesRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&ledgerRulesRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&paymentRecordsRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    rebuild(true);
}

bool LedgerTabPresenter::isCurrentMonth() const {
    return m_month == LedgerMonth::of(DeviceClock::now());
}

void LedgerTabPresenter::setMonth(LedgerMonth month) {
    if (month == m_month) return;
    m_month = month;
    // Sent before the rebuild, so a listener here sees the new month but still the old figures;
    // figuresChanged follows if the texts differ.
    emit monthChanged();
    rebuild(true);
}

void LedgerTabPresenter::step(int delta) {
    setMonth(m_month.stepped(delta));
}

void LedgerTabPresenter::showThisMonth() {
    setMonth(LedgerMonth::of(DeviceClock::now()));
}

QDateTime LedgerTabPresenter::monthAnchor() const {
    const QDateTime now = DeviceClock::now();
    if (m_month == LedgerMonth::of(now)) return now;
    return m_month.firstDay().startOfDay();
}

void LedgerTabPresenter::rebuild(bool newQuery) {
    const auto rules = ledgerRulesRepoProvider().list();
    m_figures = LedgerFigures::compute(ledgerEntriesRepoProvider().items(), *rules,
                                       paymentRecordsRepoProvider().items(), m_month);
    m_rules = rules;
    const LedgerFigures& f = m_figures;

    Texts t;
    t.income = Formats::money(f.income);
    t.expense = Formats::money(f.expense);
    const qint64 balance = f.balance();
    t.balanceNegative = balance < 0;
    // The minus sign is put in front of a positive amount, so the operands are swapped: income 300
    // and expense 500 give the sign and 200.
    t.balance = t.balanceNegative
                    ? kLedgerMinus + Formats::money(ledgerSubtract(f.expense, f.income))
                    : Formats::money(balance);
    if (f.unpaidCount > 0) {
        t.unpaid = Localization::counted("ledger.unpaid_summary", f.unpaidCount,
                                         {{"amount", Formats::money(f.unpaidAmount)}});
    }
    t.breakEven = f.committed > 0;
    t.committed = Formats::money(f.committed);
    t.earned = Formats::money(f.earned);
    // The gap text is never negative; covered tells which way it goes. Committed 900 and earned
    // 600 give 300 not covered; 600 and 900 give -300, so covered with 300 to spare. Equal sums
    // count as covered, with a gap of 0.
    const qint64 gap = ledgerSubtract(f.committed, f.earned);
    t.covered = gap <= 0;
    t.gap = Formats::money(t.covered ? ledgerSubtract(f.earned, f.committed) : gap);
    t.rules = f.rulesCount > 0 ? Localization::counted("ledger.rules_action", f.rulesCount,
                                                       {{"amount", Formats::money(f.rulesAmount)}})
                               : Localization::text("ledger.rules_empty_action");
    t.hasEntries = !f.entries.empty();

    const QDateTime now = DeviceClock::now();
    QList<RowListModel::Row> rows;
    // The extra room is for the group headers; it is only a reservation, and the list grows past
    // it if needed.
    rows.reserve(qsizetype(f.entries.size()) + 24);
    bool first = true;
    for (const auto& group : groupByCategory(f.entries)) {
        rows.append(LedgerRowModel::headerRow(group.kind, group.category, int(group.items.size()),
                                              group.total, first,
                                              f.previousTotal(group.kind, group.category)));
        first = false;
        for (const LedgerEntry& e : group.items)
            rows.append(LedgerRowModel::entryRow(e, *rules, now));
    }
    if (newQuery)
        m_rows.reset(std::move(rows));
    else
        m_rows.update(std::move(rows));

    // One signal serves all the texts, and is skipped when none differs. m_texts is replaced
    // first, so its listeners read the new values.
    if (t != m_texts) {
        m_texts = std::move(t);
        emit figuresChanged();
    }
}

void LedgerTabPresenter::togglePaid(const QString& uuid) {
    ScreenCall::start(this, togglePaidTask(uuid), "ledger paid toggle");
}

QCoro::Task<void> LedgerTabPresenter::togglePaidTask(QString uuid) {
    auto& repo = ledgerEntriesRepoProvider();
    const auto entry = repo.byUuid(uuid);
    if (!entry) co_return;
    // Flips the stored state, not what the view shows, so two calls in a row cancel out once the
    // first is stored.
    const LedgerEntry toggled = entry->copyWith(!entry->paid);
    QCoro::Task<void> saving = saveEntry(repo, toggled);
    const auto saved = co_await ScreenCall::run(
        this, std::move(saving), {.what = "ledger paid toggle", .toastKey = "common.error_failed"});
    Q_UNUSED(saved);
}

void LedgerTabPresenter::generateOnce() {
    if (m_generationRequested) return;
    // Set before the task starts and not cleared afterwards, so a failed run is not tried again by
    // this presenter.
    m_generationRequested = true;
    ScreenCall::start(this, generateTask(), "ledger rules");
}

QCoro::Task<void> LedgerTabPresenter::generateTask() {
    // The presenter may be destroyed while the task waits for the sync, so this is checked after
    // each wake-up before going on.
    QPointer<LedgerTabPresenter> self(this);
    auto& sync = syncEngineProvider();
    // infoChanged alone is not taken as the end of the sync; each one leads to another look at
    // syncing(). With no sync under way the run starts at once.
    while (sync.syncing()) {
        co_await qCoro(&sync, &SyncEngine::infoChanged);
        if (!self) co_return;
    }
    QCoro::Task<int> run = LedgerScheduling::run();
    // No toast key is given here, unlike for the paid toggle, which the user starts by hand.
    const auto made = co_await ScreenCall::run(this, std::move(run), {.what = "ledger rules"});
    Q_UNUSED(made);
}

void LedgerTabPresenter::exportMonth(int format) {
    // The export gets its own copies of the figures, entries and rules, so a rebuild during it
    // does not change what it writes.
    LedgerExportInput input;
    input.committed = m_figures.committed;
    input.earned = m_figures.earned;
    input.income = m_figures.income;
    input.expense = m_figures.expense;
    input.entries = m_figures.entries;
    if (m_rules) input.rules = *m_rules;
    input.monthLabel = monthLabel();
    input.now = DeviceClock::now();
    ScreenCall::start(this, LedgerExport::run(ExportFormat(format), std::move(input)),
                      "ledger export", [this](CsvExportOutcome outcome) {
                          // An outcome other than Saved or Failed sends no signal.
                          if (outcome == CsvExportOutcome::Saved)
                              emit done(QStringLiteral("reports.csv_saved"));
                          if (outcome == CsvExportOutcome::Failed)
                              emit failed(QStringLiteral("reports.csv_failed"));
                      });
}

#include "moc_ledger_tab_presenter.cpp"
