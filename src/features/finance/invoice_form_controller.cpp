/*
 * Runs the invoice form: it holds the edited values, derives totals, payments and quick-add chips
 * from them, and writes the invoice back. buildInvoice is the one place where the typed texts
 * become a record, and totals, checks, saving, copying and PDF export all go through it. Changes
 * flow one way, from a setter or a repository signal to a refresh method that recomputes cached
 * values and then emits. InvoiceRules holds the calculations that need no form state, and the two
 * list models only format rows. m_items and m_itemKeys run in parallel and must change together.
 */
#include "features/finance/invoice_form_controller.h"

#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/finance/hourly_value.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/session/payment_info.h"
#include "core/shared/finance_form_common.h"
#include "core/utils/date_ranges.h"
#include "core/utils/device_clock.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "core/utils/property_update.h"
#include "core/widgets/int_input_formatter.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/option_filter.h"
#include "features/finance/invoice_document.h"

#include <QRegularExpression>

#include <algorithm>

namespace InvoiceRules {

namespace {

// 1 to 18 ASCII digits: what a sequence or a typed whole number may be.
bool readsAsDigits(QStringView text, int maxDigits) {
    // Checks the length before the characters, so a caller that allows 18 digits can convert the
    // text without overflowing qint64.
    if (text.isEmpty() || text.size() > maxDigits) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// Takes the highest sequence of the year plus one, so gaps are not filled: with "1403-0007" and
// "1403-0012" the next is "1403-0013", and without any number of that year it is "1403-0001".
QString nextNumber(const std::vector<Invoice>& invoices, int jalaliYear) {
    const QString prefix = QString::number(jalaliYear) + u'-';
    qint64 sequence = 0;
    for (const Invoice& invoice : invoices) {
        if (!invoice.number.startsWith(prefix)) continue;
        const QStringView rest = QStringView(invoice.number).mid(prefix.size());
        // Numbers typed by hand, such as "1403-A5", share the prefix but carry no sequence and are
        // passed over.
        if (!readsAsDigits(rest, 18)) continue;
        sequence = std::max(sequence, rest.toLongLong());
    }
    // Four digits is a minimum width: 12 gives "0012", while 10000 is written in full.
    return prefix + QStringLiteral("%1").arg(sequence + 1, 4, 10, QLatin1Char('0'));
}

QString nextNumber(const std::vector<Invoice>& invoices) {
    return nextNumber(invoices, Jalali::fromGregorian(DeviceClock::now().date()).year);
}

// Has three outcomes: 0 when there is no time or no rate, the price, or empty when the price is
// above kMaxAmount. Callers must keep empty apart from 0.
std::optional<qint64> hourlyPrice(qint64 seconds, qint64 rate) {
    if (seconds <= 0 || rate <= 0) return 0;
    const qint64 price = billableValue(seconds, rate);
    if (price > kMaxAmount) return std::nullopt;
    return price;
}

// Time counts as billed up to the latest issue date among the project's other invoices. With
// invoices issued on the 1st and the 10th, an entry started on the 9th is left out and one started
// on the 12th is counted.
qint64 unbilledSeconds(const QString& projectUuid, const std::optional<QString>& editedInvoiceUuid,
                       const std::vector<Invoice>& invoices,
                       const std::vector<TimeEntry>& entries) {
    std::optional<QDateTime> last;
    for (const Invoice& invoice : invoices) {
        // A voided invoice bills nothing, so its date must not hide the time before it.
        if (invoice.projectUuid != projectUuid || invoice.status == InvoiceStatus::voided) continue;
        // The invoice being edited is skipped, otherwise its own issue date would make the time it
        // is about to bill look billed.
        if (editedInvoiceUuid && invoice.uuid == *editedInvoiceUuid) continue;
        if (!last || invoice.issueDate > *last) last = invoice.issueDate;
    }
    qint64 seconds = 0;
    for (const TimeEntry& entry : entries) {
        if (entry.projectUuid != projectUuid || !entry.billable) continue;
        // The comparison is strict: an entry that starts exactly at the latest issue date is still
        // unbilled.
        if (last && entry.startedAt < *last) continue;
        // A negative duration counts as 0, so it cannot take away from the time of other entries.
        seconds = InvoiceMoney::addSaturating(seconds, std::max<qint64>(entry.durationSeconds, 0));
    }
    return seconds;
}

// Reads whole numbers in any digits that Digits::toLatin converts. An empty text gives 0, and so
// does "9.5", which refusal() catches separately by its separator.
qint64 readTax(const QString& text) {
    const QString trimmed = Digits::toLatin(text.trimmed());
    // \z matches only at the very end, where $ would also accept a line break after the digits.
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?[0-9]+\z)"));
    if (!whole.match(trimmed).hasMatch()) return 0;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Too long to read is still a number, and far out of range.
    if (!ok) return trimmed.startsWith(u'-') ? -1 : 101;
    return value;
}

// Returns null when the item may be added, else the translation key of the refusal. The new line
// is checked alone first, then together with the items already there.
const char *itemRefusal(const QList<InvoiceItem>& items, qint64 qty, qint64 unitPrice) {
    qint64 line = 0;
    if (__builtin_mul_overflow(qty, unitPrice, &line) || line > kMaxAmount || line < 0)
        return "validation.amount_too_large";
    // Summed in 128 bits, so the products and their sum are compared with the limit before
    // anything could wrap in qint64.
    __int128 subtotal = line;
    for (const InvoiceItem& item : items) subtotal += __int128(item.qty) * item.unitPrice;
    if (subtotal > kMaxAmount) return "validation.amount_too_large";
    return nullptr;
}

}  // namespace InvoiceRules

// The values of each row in setItems stand in the order of the roles listed here; a new role needs
// its value at the same position.
InvoiceItemListModel::InvoiceItemListModel(QObject *parent)
    : RowListModel({{KeyRole, "key"},
                    {TitleRole, "title"},
                    {DetailRole, "detailText"},
                    {AmountRole, "amountText"}},
                   parent) {}

// keys must have at least as many entries as items, since both are read by the same index. The key
// gives a row an identity apart from its title, which typed items may share.
void InvoiceItemListModel::setItems(const QList<InvoiceItem>& items, const QList<QString>& keys) {
    QList<Row> rows;
    rows.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const InvoiceItem& item = items[i];
        const QString detail = u'\u00D7' + Formats::faDigitsIfFa(QString::number(item.qty)) +
                               QStringLiteral(" \u00B7 ") + Formats::money(item.unitPrice);
        // Multiplied in 128 bits and capped at the qint64 maximum, so a stored item with extreme
        // values shows a very large amount and not a wrapped one.
        const __int128 line = __int128(item.qty) * item.unitPrice;
        const qint64 amount = line > std::numeric_limits<qint64>::max()
                                  ? std::numeric_limits<qint64>::max()
                                  : qint64(line);
        rows.append(Row{keys[i], {keys[i], item.title, detail, Formats::money(amount)}});
    }
    update(std::move(rows));
}

InvoicePaymentListModel::InvoicePaymentListModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {AmountRole, "amountText"},
                    {TintedRole, "tinted"},
                    {IconRole, "iconName"},
                    {IconColorRole, "iconColor"},
                    {SubtitleRole, "subtitle"},
                    {DateRole, "dateText"},
                    {TransferRole, "transfer"}},
                   parent) {}

// Rows keep the order they are given; sorting is left to refreshPayments.
void InvoicePaymentListModel::setPayments(const std::vector<PaymentRecord>& payments,
                                          const std::vector<Invoice>& invoices) {
    QList<Row> rows;
    rows.reserve(qsizetype(payments.size()));
    for (const PaymentRecord& p : payments) {
        const bool transfer = MoneyRules::isTransfer(p);
        // The sign tells the direction: a transfer of -300 left this invoice and is tinted, while
        // one of +300 arrived and is coloured like income.
        const bool outgoing = transfer && p.amount < 0;
        const QColor color = outgoing ? FinanceForm::kRemainingColor : FinanceForm::kIncomeColor;
        QString subtitle;
        if (transfer) {
            // The label can mix scripts and directions, so it is isolated to keep its parts in
            // order within the row.
            subtitle = Formats::bidiSafe(Settlement::transferLabel(invoices, p));
        } else {
            subtitle = payMethodLabel(p.method);
            if (!p.note.isEmpty()) subtitle += QStringLiteral(" \u00B7 ") + p.note;
        }
        const QString icon = !transfer  ? QStringLiteral("south_west")
                             : outgoing ? QStringLiteral("logout")
                                        : QStringLiteral("login");
        rows.append(Row{
            p.uuid,
            {p.uuid,
             transfer ? FinanceForm::signedMoneyText(p.amount) : FinanceForm::moneyText(p.amount),
             outgoing, icon, color, subtitle, Formats::shortDate(p.date), transfer}});
    }
    update(std::move(rows));
}

// Connects to every list the form shows or calculates from, then opens an empty invoice so the
// properties are usable before open is called.
InvoiceFormController::InvoiceFormController(QObject *parent)
    : RecordFormController("invoice save", parent) {
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        dropVanishedLinks();
        emit clientOptionsChanged();
    });
    // A project's budget type, rate, fee and title all feed the chips, so any project change
    // rebuilds them too.
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        dropVanishedLinks();
        emit projectOptionsChanged();
        refreshChipSources();
    });
    // A stored invoice can change three things here: the status the form follows, the latest issue
    // date that limits unbilled time, and the total that the surplus is measured against.
    connect(&invoicesRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        followStoredStatus();
        refreshChipSources();
        refreshPayments();
    });
    connect(&paymentRecordsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &InvoiceFormController::refreshPayments);
    connect(&timeEntriesRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &InvoiceFormController::refreshChipSources);
    connect(&milestonesRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &InvoiceFormController::refreshChipSources);
    // The title, item rows, chip texts and payment rows are built in the current language, so all
    // are produced again. The typed values stay as they are.
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        emit opened();
        emit datesChanged();
        itemsEdited();
        refreshChipSources();
        refreshPayments();
    });
    openWith(std::nullopt, std::nullopt);
}

void InvoiceFormController::open(const QString& invoiceUuid, const QString& presetProjectUuid) {
    openWith(invoiceUuid.isEmpty() ? std::nullopt : invoicesRepoProvider().byUuid(invoiceUuid),
             chosenUuid(presetProjectUuid));
}

// Replaces every working value, from the record or from defaults, before it emits anything. The
// signals come next and the refresh methods last, as those read the new items, project and stored
// invoice.
void InvoiceFormController::openWith(const std::optional<Invoice>& invoice,
                                     const std::optional<QString>& presetProjectUuid) {
    m_stored = invoice;
    renewUuid();
    setBusy(false);
    if (invoice) {
        m_number = invoice->number;
        m_discountText = MoneyInputFormatter::initialFor(invoice->discount);
        // In the interface's digits, as the discount beside it.
        m_taxText = invoice->taxPercent >= 1
                        ? Formats::faDigitsIfFa(QString::number(invoice->taxPercent))
                        : QString();
        m_notes = invoice->notes;
        m_clientUuid = invoice->clientUuid;
        m_projectUuid = invoice->projectUuid;
        m_issueDate = invoice->issueDate;
        m_dueDate = invoice->dueDate;
        m_status = invoice->status;
        // Kept beside m_status to tell a status picked by hand from one that came from the store;
        // save() and followStoredStatus() compare against it.
        m_storedStatus = invoice->status;
        m_items = invoice->items;
    } else {
        m_number = InvoiceRules::nextNumber(invoicesRepoProvider().items());
        m_discountText.clear();
        m_taxText.clear();
        m_notes.clear();
        m_clientUuid.reset();
        m_projectUuid.reset();
        // A preset project brings its client along. An unknown or empty uuid leaves both links
        // unset.
        if (const auto project = projectsRepoProvider().byUuid(presetProjectUuid)) {
            m_projectUuid = project->uuid;
            m_clientUuid = project->clientUuid;
        }
        m_issueDate = DeviceClock::now();
        m_dueDate.reset();
        m_status = InvoiceStatus::draft;
        m_storedStatus.reset();
        m_items.clear();
    }
    // The counter runs on from one opening to the next, so a row of the new invoice does not take
    // the key of a row shown before.
    m_itemKeys.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_itemKeys.append(QString::number(m_nextItemKey++));
    // Done before the signals below, so the view is not told of a client or project that is no
    // longer in the lists.
    dropVanishedLinks();
    emit opened();
    emit numberChanged();
    emit discountTextChanged();
    emit taxTextChanged();
    emit notesChanged();
    emit statusChanged();
    emit clientChanged();
    emit projectChanged();
    emit datesChanged();
    emit busyChanged();
    itemsEdited();
    refreshChipSources();
    refreshPayments();
}

// Makes a record from the values as they stand, without checking them: the number may be empty or
// the tax out of range, and refusal() judges the result. Texts are trimmed here and not in the
// setters, so typing a space is not undone under the cursor.
Invoice InvoiceFormController::buildInvoice() const {
    Invoice invoice;
    invoice.uuid = m_stored ? m_stored->uuid : newUuid();
    invoice.number = m_number.trimmed();
    invoice.clientUuid = m_clientUuid;
    if (const auto client = clientsRepoProvider().byUuid(m_clientUuid)) {
        invoice.clientName = client->name;
    } else if (m_clientUuid && m_stored) {
        invoice.clientName = m_stored->clientName;
    }
    invoice.projectUuid = m_projectUuid;
    invoice.issueDate = m_issueDate;
    invoice.dueDate = m_dueDate;
    invoice.items = m_items;
    invoice.discount = MoneyInputFormatter::parse(m_discountText);
    invoice.taxPercent = InvoiceRules::readTax(m_taxText);
    invoice.status = m_status;
    invoice.notes = m_notes.trimmed();
    return invoice;
}

QString InvoiceFormController::title() const {
    return Localization::text(isNew() ? "finance.invoice_new" : "finance.invoice_edit");
}

void InvoiceFormController::setNumber(const QString& text) {
    updateProperty(m_number, text, this, &InvoiceFormController::numberChanged);
}

void InvoiceFormController::setDiscountText(const QString& text) {
    // The totals follow only when updateProperty reports a change, which saves building an invoice
    // for a text set again.
    if (updateProperty(m_discountText, text, this, &InvoiceFormController::discountTextChanged))
        refreshTotals();
}

qint64 InvoiceFormController::discount() const {
    return MoneyInputFormatter::parse(m_discountText);
}

void InvoiceFormController::setTaxText(const QString& text) {
    if (updateProperty(m_taxText, text, this, &InvoiceFormController::taxTextChanged))
        refreshTotals();
}

void InvoiceFormController::setNotes(const QString& text) {
    updateProperty(m_notes, text, this, &InvoiceFormController::notesChanged);
}

void InvoiceFormController::setStatus(int status) {
    // Guards the cast, as the view passes a plain int.
    if (status < 0 || status >= int(EnumInfo<InvoiceStatus>::count)) return;
    updateProperty(m_status, InvoiceStatus(status), this, &InvoiceFormController::statusChanged);
}

QVariantList InvoiceFormController::statusOptions() const {
    QVariantList options;
    for (const InvoiceStatus s : enumValues<InvoiceStatus>()) options.append(int(s));
    return options;
}

QVariant InvoiceFormController::clientValue() const {
    return FinanceForm::uuidValue(m_clientUuid);
}

void InvoiceFormController::setClientValue(const QVariant& value) {
    updateProperty(m_clientUuid, chosenUuid(value), this, &InvoiceFormController::clientChanged);
}

QVariantList InvoiceFormController::clientOptions() const {
    return FinanceForm::clientOptions(clientsRepoProvider().items());
}

QVariant InvoiceFormController::projectValue() const {
    return FinanceForm::uuidValue(m_projectUuid);
}

void InvoiceFormController::setProjectValue(const QVariant& value) {
    // The chips offer the chosen project's work, so they are rebuilt with it. The client is left
    // alone here, unlike with a preset project.
    if (updateProperty(m_projectUuid, chosenUuid(value), this,
                       &InvoiceFormController::projectChanged))
        refreshChipSources();
}

QVariantList InvoiceFormController::projectOptions() const {
    return FinanceForm::projectOptions(projectsRepoProvider().items());
}

void InvoiceFormController::setIssueDate(const QDateTime& date) {
    if (!date.isValid()) return;
    updateProperty(m_issueDate, date, this, &InvoiceFormController::datesChanged);
}

QVariant InvoiceFormController::dueDateValue() const {
    return m_dueDate ? QVariant(*m_dueDate) : QVariant();
}

void InvoiceFormController::setDueDate(const QVariant& date) {
    // A value that does not read as a date leaves the due date as it was.
    const auto picked = FinanceForm::dateFrom(date);
    if (!picked) return;
    updateProperty(m_dueDate, picked, this, &InvoiceFormController::datesChanged);
}

QString InvoiceFormController::issueDateText() const {
    return Formats::shortDate(m_issueDate);
}

QString InvoiceFormController::dueDateText() const {
    return m_dueDate ? Formats::shortDate(*m_dueDate) : Localization::text("common.select");
}

void InvoiceFormController::refuse(const char *key) {
    emit failed(QString::fromLatin1(key));
}

// Compares exactly, including case. The title is what links a chip to an item, so a chip is
// available again once the item of that title is removed.
bool InvoiceFormController::hasTitle(const QString& title) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [&title](const InvoiceItem& item) { return item.title == title; });
}

// The path for chips: a title already in the list is turned down silently because its chip shows
// as disabled, while an amount over the limit is reported.
bool InvoiceFormController::appendItem(const QString& title, qint64 qty, qint64 unitPrice) {
    if (hasTitle(title)) return false;
    if (const char *refusal = InvoiceRules::itemRefusal(m_items, qty, unitPrice)) {
        refuse(refusal);
        return false;
    }
    m_items.append(InvoiceItem{title, qty, unitPrice});
    m_itemKeys.append(QString::number(m_nextItemKey++));
    itemsEdited();
    return true;
}

// Checks in the order title, whole numbers, quantity, amount, and reports only the first problem.
// Nothing is added unless all pass. A title may repeat here, unlike with chips.
bool InvoiceFormController::addTypedItem(const QString& title, const QString& qtyText,
                                         const QString& priceText) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        refuse("validation.title_required");
        return false;
    }
    const QString qtyDigits = Digits::toLatin(qtyText.trimmed());
    // "2.5" is no whole quantity: reading it as 1 or 25 would bill wrongly;
    // nor is a price of "1500.5" 15,005.
    if (IntInputFormatter::hasSeparator(qtyDigits) ||
        MoneyInputFormatter::holdsFraction(priceText)) {
        refuse("common.whole_number_only");
        return false;
    }
    // An empty quantity field keeps this 1.
    qint64 qty = 1;
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?[0-9]+\z)"));
    if (whole.match(qtyDigits).hasMatch()) {
        bool ok = false;
        // The length limit below has one character to spare for a sign. Whatever is unreadable,
        // too long or above 999,999 becomes 0 and meets the same refusal as a typed 0.
        qty = qtyDigits.toLongLong(&ok);
        // More digits than the field takes is no quantity either.
        if (!ok || qtyDigits.size() > InvoiceRules::kMaxQtyDigits + 1) qty = 0;
        if (qty > 999'999) qty = 0;
    }
    if (qty < 1) {
        refuse("validation.qty_invalid");
        return false;
    }
    const qint64 price = MoneyInputFormatter::parse(priceText);
    if (const char *refusal = InvoiceRules::itemRefusal(m_items, qty, price)) {
        refuse(refusal);
        return false;
    }
    // Item and key are both appended before itemsEdited, which reads the two lists by the same
    // index.
    m_items.append(InvoiceItem{trimmed, qty, price});
    m_itemKeys.append(QString::number(m_nextItemKey++));
    itemsEdited();
    return true;
}

void InvoiceFormController::removeItem(int row) {
    if (row < 0 || row >= m_items.size()) return;
    m_items.removeAt(row);
    m_itemKeys.removeAt(row);
    itemsEdited();
}

bool InvoiceFormController::addChip(int index) {
    if (index < 0 || index >= int(m_chipSources.size())) return false;
    // Copied because appendItem emits signals, and a handler that caused the sources to be rebuilt
    // would invalidate a reference.
    const Chip chip = m_chipSources[std::size_t(index)];
    return appendItem(chip.title, 1, chip.unitPrice);
}

// Must follow every change to m_items. The totals come from the items, and the chips compare their
// titles with them.
void InvoiceFormController::itemsEdited() {
    m_itemRows.setItems(m_items, m_itemKeys);
    emit itemsChanged();
    refreshTotals();
    refreshChips();
}

void InvoiceFormController::refreshTotals() {
    const Invoice invoice = buildInvoice();
    const qint64 subtotal = invoice.subtotal();
    const qint64 total = invoice.total();
    // An edit that leaves both sums alone, such as a discount retyped to the same value, emits
    // nothing.
    if (subtotal == m_subtotal && total == m_total) return;
    m_subtotal = subtotal;
    m_total = total;
    emit totalsChanged();
    // The remaining amount is m_total less m_received, so a new total changes the payment figures
    // as well.
    emit paymentsChanged();
}

QString InvoiceFormController::subtotalText() const {
    return Formats::money(m_subtotal);
}

QString InvoiceFormController::totalText() const {
    return FinanceForm::moneyText(m_total);
}

// Collects the chips in a fixed order: the month's retainer fee, the unbilled hours, then the open
// milestones. Without a project the list stays empty. The titles are fixed here, in the current
// language, and become the item titles.
void InvoiceFormController::refreshChipSources() {
    m_chipSources.clear();
    const auto project = projectsRepoProvider().byUuid(m_projectUuid);
    if (project) {
        if (project->budgetType == BudgetType::retainer && project->monthlyFee > 0) {
            // The title names the current month, so the chip of a new month is not taken for the
            // item added in the month before.
            const QString title = Localization::text(
                "finance.quick_retainer_item",
                {{QStringLiteral("month"), Formats::monthName(DateRanges::monthsAgo(0).month)}});
            m_chipSources.push_back(
                {title, title, QStringLiteral("autorenew"), project->monthlyFee});
        }
        if (project->budgetType == BudgetType::hourly && project->hourlyRate >= 1) {
            // The stored invoice's uuid is passed so that unbilledSeconds can skip it; a new
            // invoice has nothing to skip.
            const qint64 seconds = InvoiceRules::unbilledSeconds(
                project->uuid, m_stored ? std::optional(m_stored->uuid) : std::nullopt,
                invoicesRepoProvider().items(), timeEntriesRepoProvider().items());
            const auto price = InvoiceRules::hourlyPrice(seconds, project->hourlyRate);
            // No chip appears for zero time, though a price of 0 alone does not hide it.
            if (seconds >= 1) {
                const QString hours = Formats::duration(seconds);
                const QString label = Localization::text("finance.quick_time_chip",
                                                         {{QStringLiteral("hours"), hours}});
                const QString title = Localization::text(
                    "finance.quick_time_item", {{QStringLiteral("hours"), hours},
                                                {QStringLiteral("project"), project->title}});
                // Too much time to price is refused when it is added.
                m_chipSources.push_back({title, label, QStringLiteral("timer"),
                                         price.value_or(InvoiceRules::kMaxAmount + 1)});
            }
        }
        std::vector<Milestone> milestones;
        for (const Milestone& m : milestonesRepoProvider().items()) {
            if (m.projectUuid == project->uuid && m.status != MilestoneStatus::paid &&
                m.amount >= 1)
                milestones.push_back(m);
        }
        // Milestones follow their own sort value, and equal values keep the repository's order.
        std::stable_sort(milestones.begin(), milestones.end(),
                         [](const Milestone& a, const Milestone& b) { return a.sort < b.sort; });
        for (const Milestone& m : milestones)
            m_chipSources.push_back({m.title, m.title, QStringLiteral("flag"), m.amount});
    }
    refreshChips();
}

// Runs on every item edit without touching the sources: it only works out again which titles are
// already used.
void InvoiceFormController::refreshChips() {
    QVariantList chips;
    for (const Chip& chip : m_chipSources) {
        chips.append(QVariantMap{{QStringLiteral("label"), chip.label},
                                 {QStringLiteral("iconName"), chip.iconName},
                                 {QStringLiteral("enabled"), !hasTitle(chip.title)}});
    }
    // An unchanged list is not announced, so the view need not rebuild its chips while the user
    // edits other items.
    if (chips == m_chips) return;
    m_chips = std::move(chips);
    emit chipsChanged();
}

void InvoiceFormController::refreshPayments() {
    if (!m_stored) return;
    const QString uuid = m_stored->uuid;
    std::vector<PaymentRecord> mine;
    qint64 received = 0;
    for (const PaymentRecord& p : paymentRecordsRepoProvider().items()) {
        // The other side of a transfer belongs to another invoice, so only this side's signed
        // amount enters the sum.
        if (p.invoiceUuid != uuid) continue;
        mine.push_back(p);
        received = InvoiceMoney::addSaturating(received, p.amount);
    }
    // Newest first, the reverse of the PDF's table.
    std::stable_sort(mine.begin(), mine.end(), [](const PaymentRecord& a, const PaymentRecord& b) {
        return a.date > b.date;
    });
    const auto& invoices = invoicesRepoProvider().items();
    m_paymentRows.setPayments(mine, invoices);
    // The surplus is measured against the saved invoice, not the edited one: with 1,200 received
    // and a saved total of 1,000 it is 200, whatever the form shows. It is negative while money is
    // still owed.
    const auto stored = findByUuid(invoices, std::optional(uuid));
    m_received = received;
    m_surplus = stored ? InvoiceMoney::subtractSaturating(received, stored->total()) : 0;
    emit paymentsChanged();
}

// Measured against the form's current total, so it moves as items are edited. 1,000 less 400
// received leaves 600; 1,200 received leaves 0, never a negative amount.
qint64 InvoiceFormController::remaining() const {
    const qint64 left = InvoiceMoney::subtractSaturating(m_total, m_received);
    return left >= 1 ? left : 0;
}

QString InvoiceFormController::receivedText() const {
    return FinanceForm::moneyText(m_received);
}

QString InvoiceFormController::remainingText() const {
    return FinanceForm::moneyText(remaining());
}

QColor InvoiceFormController::remainingColor() const {
    return remaining() >= 1 ? FinanceForm::kRemainingColor : FinanceForm::kIncomeColor;
}

QString InvoiceFormController::surplusText() const {
    return Localization::text("finance.surplus_body",
                              {{QStringLiteral("amount"), FinanceForm::moneyText(m_surplus)}});
}

// Clears links whose record is gone. It emits only for a link it really drops, so it can run on
// every change of the lists.
void InvoiceFormController::dropVanishedLinks() {
    if (m_clientUuid && !clientsRepoProvider().byUuid(m_clientUuid)) {
        m_clientUuid.reset();
        emit clientChanged();
    }
    if (m_projectUuid && !projectsRepoProvider().byUuid(m_projectUuid)) {
        m_projectUuid.reset();
        emit projectChanged();
    }
}

// Acts only when the stored status differs from the one last seen. If "sent" is stored and the
// user picks "overdue", saving another invoice leaves the pick alone, but a settlement that stores
// "paid" replaces it.
void InvoiceFormController::followStoredStatus() {
    if (!m_stored) return;
    const auto stored = invoicesRepoProvider().byUuid(m_stored->uuid);
    if (!stored || stored->status == m_storedStatus) return;
    m_storedStatus = stored->status;
    setStatus(int(stored->status));
}

// Returns the key of the first rule broken, or null when the invoice may be saved. Missing fields
// come first, then unreadable numbers, then ranges, and last the search for a duplicate number.
const char *InvoiceFormController::refusal() const {
    const Invoice invoice = buildInvoice();
    if (invoice.number.isEmpty() || invoice.items.isEmpty()) return "common.required_field";
    // The field's own words for "9.5", which is in range but no whole number,
    // and for a discount of "100.5".
    if (IntInputFormatter::hasSeparator(m_taxText) ||
        MoneyInputFormatter::holdsFraction(m_discountText))
        return "common.whole_number_only";
    // This also catches the -1 and 101 that readTax returns for numbers too long to read.
    if (invoice.taxPercent < 0 || invoice.taxPercent > 100) return "validation.percent_range";
    // A discount equal to the subtotal is allowed; only a larger one is refused.
    if (invoice.discount > invoice.subtotal()) return "validation.discount_too_big";
    // The invoice's own stored copy has the same uuid and does not count as a duplicate. Voided
    // invoices keep their numbers taken.
    for (const Invoice& other : invoicesRepoProvider().items()) {
        if (other.uuid != invoice.uuid && other.number == invoice.number)
            return "validation.invoice_number_taken";
    }
    return nullptr;
}

bool InvoiceFormController::save() {
    return saveWith([this] {
        const Invoice invoice = buildInvoice();
        auto& invoices = invoicesRepoProvider();
        // A status picked by hand here is saved as picked. Decided before the write: the store
        // signals while saving and the form then follows the stored status.
        const bool pickedByHand = m_status != m_storedStatus.value_or(InvoiceStatus::draft);
        // Written before settling, because resettle finds the invoice by its uuid in the
        // repository.
        invoices.save(invoice);
        // Settling may set the status from the payments, which would overwrite a pick made by
        // hand. An untouched new invoice compares draft with draft, so it is settled.
        if (!pickedByHand)
            Settlement::resettle(paymentRecordsRepoProvider(), invoices, invoice.uuid);
        return Written::Saved;
    });
}

// Built from the form's current values, so the copied text includes edits not yet saved.
QString InvoiceFormController::invoiceAsText() const {
    return InvoiceDocument::text(buildInvoice(), clientsRepoProvider().items(),
                                 paymentInfoProvider().info().rows());
}

void InvoiceFormController::exportPdf() {
    // The invoice is a snapshot taken at this moment; editing the form while the export runs does
    // not change it.
    ScreenCall::start(this, InvoiceDocument::exportPdf(buildInvoice()), "invoice PDF");
}

#include "moc_invoice_form_controller.cpp"
