/*
 * Turns a month's ledger figures, entries and rules into a CSV or PDF export. The summary and the
 * three table builders produce plain texts, which csvSections and pdfDocument then lay out, so
 * both formats show the same figures. The run call picks the format: CSV goes to exportCsvFile,
 * while PDF loads a kit, builds the document and shares it. Texts are translated while the tables
 * are built, and each table carries a list of income flags parallel to its rows.
 */
#include "features/ledger/ledger_export.h"

#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/ledger/ledger_figures.h"

namespace {
// Empty until a test sets it, and runPdf then uses the real loader. The function-local static is
// created on first use, so no start-up order matters.
LedgerExport::KitLoader& kitLoader() {
    static LedgerExport::KitLoader loader;
    return loader;
}

QString unit() {
    return Localization::text("common.toman");
}

QString withUnit(const QString& money) {
    return money + u' ' + unit();
}

QString amountHeader() {
    return Localization::text("reports.col_amount") + QStringLiteral(" (") + unit() +
           QStringLiteral(")");
}

QString emptyNote() {
    return Localization::text("reports.pdf_empty");
}
}  // namespace

QList<PdfPair> LedgerExport::summary(const LedgerExportInput& in) {
    const qint64 balance = ledgerSubtract(in.income, in.expense);
    // A negative balance is formatted from the swapped difference with the minus put in front, so
    // Formats::money gets a positive number. Income 300 and expense 500 give the minus sign
    // followed by the text for 200.
    const QString balanceText =
        balance < 0 ? kLedgerMinus + Formats::money(ledgerSubtract(in.expense, in.income))
                    : Formats::money(balance);
    QList<PdfPair> pairs{
        {Localization::text("ledger.income"), withUnit(Formats::money(in.income))},
        {Localization::text("ledger.expense"), withUnit(Formats::money(in.expense))},
        {Localization::text("ledger.balance"), withUnit(balanceText)},
    };
    // Committed and earned appear together or not at all, so the summary has three pairs or five.
    if (in.committed > 0) {
        pairs.append(
            {Localization::text("ledger.committed"), withUnit(Formats::money(in.committed))});
        pairs.append({Localization::text("ledger.earned"), withUnit(Formats::money(in.earned))});
    }
    return pairs;
}

LedgerExportTable LedgerExport::byCategory(const LedgerExportInput& in) {
    LedgerExportTable t;
    t.headers = {Localization::text("finance.category"), Localization::text("finance.count"),
                 amountHeader()};
    for (const auto& g : groupByCategory(in.entries)) {
        t.rows.append({ledgerCategoryLabel(g.category), Formats::number(qint64(g.items.size())),
                       ledgerSignedMoney(g.kind, g.total)});
        // One flag per row, added in the same pass; the PDF colours the amounts by this index.
        t.incomeRows.append(g.kind == LedgerKind::income);
    }
    return t;
}

LedgerExportTable LedgerExport::entries(const LedgerExportInput& in) {
    LedgerExportTable t;
    t.headers = {Localization::text("reports.col_desc"), Localization::text("finance.category"),
                 Localization::text("reports.col_date"), Localization::text("ledger.col_status"),
                 amountHeader()};
    // Entries are listed group by group, so their order follows the category table and not the
    // input.
    for (const auto& g : groupByCategory(in.entries)) {
        for (const LedgerEntry& e : g.items) {
            const QString category = ledgerCategoryLabel(e.category);
            // A title of blanks only falls back to the category label, so the description is not
            // left empty.
            QString description = e.title.trimmed().isEmpty() ? category : e.title;
            if (const auto rule = findByUuid(in.rules, e.ruleUuid)) {
                // Progress is taken at the entry's own date, not at the time of export, so an old
                // entry keeps the instalment number it had. An entry without a rule, or whose rule
                // yields no progress, gets no suffix.
                if (const auto progress = LedgerProgress::of(*rule, e.date)) {
                    description +=
                        QStringLiteral(" (") +
                        Localization::text("ledger.instalment",
                                           {{"current", Formats::number(progress->current)},
                                            {"total", Formats::number(progress->total)}}) +
                        u')';
                }
            }
            // Paid is tested first, so a paid entry is not shown as overdue however old it is.
            const char *state = e.paid                ? "ledger.status_paid"
                                : e.isOverdue(in.now) ? "ledger.overdue"
                                                      : "ledger.unpaid";
            t.rows.append({description, category, Formats::date(e.date), Localization::text(state),
                           ledgerSignedMoney(e.kind, e.amount)});
            t.incomeRows.append(e.kind == LedgerKind::income);
        }
    }
    return t;
}

bool LedgerExport::hasActiveRules(const LedgerExportInput& in) {
    // Decides whether the rules section appears at all, using the same active flag that rules
    // filters by; the two must agree, or an empty section could show up.
    return std::any_of(in.rules.begin(), in.rules.end(),
                       [](const LedgerRule& r) { return r.active; });
}

LedgerExportTable LedgerExport::rules(const LedgerExportInput& in) {
    LedgerExportTable t;
    t.headers = {
        Localization::text("ledger.entry_title"),     Localization::text("finance.category"),
        Localization::text("ledger.day_of_month"),    amountHeader(),
        Localization::text("ledger.col_instalments"), Localization::text("ledger.col_remaining")};
    for (const LedgerRule& r : in.rules) {
        if (!r.active) continue;
        QString instalments;
        QString remaining;
        // Measured at the time of export, unlike the entries table. A rule without progress keeps
        // both texts empty, but the cells are still added so that the row matches the six headers.
        if (const auto progress = LedgerProgress::of(r, in.now)) {
            instalments = Localization::text("ledger.instalment_short",
                                             {{"current", Formats::number(progress->current)},
                                              {"total", Formats::number(progress->total)}});
            remaining = Formats::money(progress->remainingAmount);
        }
        t.rows.append({r.title, ledgerCategoryLabel(r.category), Formats::number(r.dayOfMonth),
                       ledgerSignedMoney(r.kind, r.amount), instalments, remaining});
        t.incomeRows.append(r.kind == LedgerKind::income);
    }
    return t;
}

QList<CsvSection> LedgerExport::csvSections(const LedgerExportInput& in) {
    QList<CsvSection> sections;
    CsvSection head;
    head.title =
        Localization::text("ledger.export_title") + QStringLiteral(" \u2014 ") + in.monthLabel;
    QStringList values;
    // The summary is turned on its side: its labels become the headers and its values the single
    // row beneath them.
    for (const auto& [label, value] : summary(in)) {
        head.headers.append(label);
        values.append(value);
    }
    head.rows.append(values);
    sections.append(head);

    // Gives each table the same shape, with the note to use when it has no rows.
    const auto section = [](const char *title, const LedgerExportTable& t) {
        return CsvSection{Localization::text(title), t.headers, t.rows, emptyNote()};
    };
    sections.append(section("ledger.export_by_category", byCategory(in)));
    sections.append(section("ledger.export_entries", entries(in)));
    if (hasActiveRules(in)) sections.append(section("ledger.rules_title", rules(in)));
    return sections;
}

PdfDocument LedgerExport::pdfDocument(const PdfKit& kit, const LedgerExportInput& in) {
    // Built now, not when the document is written: the texts follow the
    // language of the moment the export started.
    QList<PdfBlock> body;
    body.append(kit.header(Localization::text("ledger.export_title"), {in.monthLabel}));
    body.append(kit.spacer(14));
    body.append(kit.summaryCards(summary(in)));

    const auto table = [&kit](const LedgerExportTable& t, const QMap<int, PdfColumnWidth>& widths) {
        // The amount column sits at a different index in each table: 2 by category, 4 for entries
        // and 3 for rules. It is found by its header text, so the builders must go on using
        // amountHeader for it.
        const int amountColumn = t.headers.indexOf(amountHeader());
        // Copied because the colour callback may be called after the table, a temporary at each
        // call below, is gone.
        const QList<bool> income = t.incomeRows;
        return kit.table(
            emptyNote(), t.headers, t.rows, widths,
            [income, amountColumn](int row, int column) -> std::optional<QColor> {
                // Colours only the amounts of income rows. The bounds check covers row numbers
                // outside the data, which get no colour of their own.
                if (column == amountColumn && row >= 0 && row < income.size() && income[row])
                    return PdfKit::success;
                return std::nullopt;
            });
    };
    using W = PdfColumnWidth;
    body.append(kit.sectionTitle(Localization::text("ledger.export_by_category")));
    // The widths are keyed by column index, so they have to change along with the order of the
    // headers in the matching builder.
    body.append(table(byCategory(in), {{0, W::flex(3)}, {1, W::fixed(52)}, {2, W::fixed(92)}}));
    body.append(kit.sectionTitle(Localization::text("ledger.export_entries")));
    body.append(table(entries(in), {{0, W::flex(3)},
                                    {1, W::flex(2)},
                                    {2, W::fixed(80)},
                                    {3, W::fixed(62)},
                                    {4, W::fixed(80)}}));
    if (hasActiveRules(in)) {
        body.append(kit.sectionTitle(Localization::text("ledger.rules_title")));
        body.append(table(rules(in), {{0, W::flex(3)},
                                      {1, W::flex(2)},
                                      {2, W::fixed(42)},
                                      {3, W::fixed(76)},
                                      {4, W::fixed(56)},
                                      {5, W::fixed(76)}}));
    }
    // The blocks are captured by value, since the callback can outlive this function. The page
    // context is ignored, so each call returns the same blocks.
    return kit.document([body](const PdfPageContext&) { return body; });
}

QString LedgerExport::fileName(ExportFormat format) {
    const QString base =
        Formats::isFa() ? QStringLiteral("دخل-و-خرج") : QStringLiteral("personal-ledger");
    return base + (format == ExportFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv"));
}

void LedgerExport::setKitLoaderForTesting(KitLoader loader) {
    kitLoader() = std::move(loader);
}

QCoro::Task<void> LedgerExport::runPdf(LedgerExportInput input) {
    // A copy, so replacing the loader while this coroutine is suspended does not affect the call
    // in progress.
    const KitLoader load = kitLoader();
    // The kit's direction follows the same language test that picks the file name.
    const bool rtl = Formats::isFa();
    // Each task and argument in a local first: this compiler destroys a
    // temporary inside a co_await expression twice.
    QCoro::Task<PdfKit> loading = load ? load(rtl) : PdfKit::load(rtl);
    PdfKit kit = co_await std::move(loading);
    const QString name = fileName(ExportFormat::Pdf);
    PdfDocument document = pdfDocument(kit, input);
    QCoro::Task<void> sharing = PdfKit::share(std::move(document), name);
    co_await std::move(sharing);
}

QCoro::Task<CsvExportOutcome> LedgerExport::run(ExportFormat format, LedgerExportInput input) {
    // The CSV branch lies outside the try block, so an exception from it goes to whoever awaits
    // this task.
    if (format == ExportFormat::Csv) {
        const QString name = fileName(ExportFormat::Csv);
        QList<CsvSection> sections = csvSections(input);
        QCoro::Task<CsvExportOutcome> writing = exportCsvFile(name, std::move(sections));
        co_return co_await std::move(writing);
    }
    QString failure;
    try {
        // The input is moved into the task, so it must not be read after this line.
        QCoro::Task<void> pdf = runPdf(std::move(input));
        co_await std::move(pdf);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        // Also catches what does not derive from std::exception, so such a failure still reaches
        // the user as a message.
        failure = QStringLiteral("unknown error");
    }
    // Null means that nothing was caught. Testing for an empty string instead would miss an
    // exception whose message is empty.
    if (!failure.isNull()) {
        qCDebug(lcExport).noquote() << "ledger PDF export failed:" << failure;
        toolkitSnackBarProvider().show(Localization::text("reports.pdf_failed"));
    }
    // The PDF path returns this value after success and failure alike; a failure has already been
    // shown in the snack bar.
    co_return CsvExportOutcome::Cancelled;
}
