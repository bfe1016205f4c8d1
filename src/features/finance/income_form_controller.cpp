/*
 * Backs the income sheet and the deletion of incomes. openWith copies an existing payment, or
 * defaults, into the working values; the setters then change those values and buildRecord turns
 * them back into a PaymentRecord. Saving and removing follow one order: the payment list is
 * written first, then the invoices concerned are re-settled from that list. IncomeRemoval keeps no
 * state and looks its record up again on each call.
 */
#include "features/finance/income_form_controller.h"

#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/models/record_uuid.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/shared/finance_form_common.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/option_filter.h"

IncomeFormController::IncomeFormController(QObject *parent)
    : FinanceRecordFormController("income save", parent) {
    // Starts as an empty new record, so the properties have usable values before the view calls
    // open.
    openWith(std::nullopt, std::nullopt, std::nullopt);
}

void IncomeFormController::open(const QString& existingUuid, const QString& presetInvoiceUuid,
                                const QString& presetProjectUuid) {
    const auto record =
        existingUuid.isEmpty() ? std::nullopt : paymentRecordsRepoProvider().byUuid(existingUuid);
    openWith(record, chosenUuid(presetInvoiceUuid), chosenUuid(presetProjectUuid));
}

void IncomeFormController::openWith(const std::optional<PaymentRecord>& existing,
                                    const std::optional<QString>& presetInvoiceUuid,
                                    const std::optional<QString>& presetProjectUuid) {
    // Kept whole, because buildRecord later takes from it the uuid and the links that the sheet
    // does not show.
    m_existing = existing;
    // Read once: the sheet offers what there was when it opened.
    const auto projects = projectsRepoProvider().list();
    const auto invoices = invoicesRepoProvider().list();
    m_invoiceOptions = m_keptInvoices.of(*invoices, &FinanceForm::invoiceOptions);

    // The presets are only a starting point: a link stored on the edited payment replaces them
    // below, and a payment without that link takes the preset.
    std::optional<QString> project = presetProjectUuid;
    std::optional<QString> invoice = presetInvoiceUuid;
    if (existing) {
        if (existing->projectUuid) project = existing->projectUuid;
        if (existing->invoiceUuid) invoice = existing->invoiceUuid;
        openFields(*projects, project, existing->amount, existing->note, existing->date);
    } else {
        openFields(*projects, project, std::nullopt, QString(), std::nullopt);
    }
    m_invoiceUuid = FinanceForm::keepIfListed(*invoices, invoice);
    m_method = existing ? existing->method : PayMethod::card;
    // Signals go out only after every field is set, so a handler that reads several properties
    // never sees a mix of the old and the new record.
    announceOpened();
    emit methodChanged();
    emit invoiceChanged();
}

QString IncomeFormController::title() const {
    return Localization::text(isNew() ? "finance.income_new" : "finance.income_edit");
}

void IncomeFormController::setMethod(int method) {
    // The view hands over a plain int, so a number outside the enum is dropped before the cast.
    if (method < 0 || method >= int(EnumInfo<PayMethod>::count)) return;
    updateProperty(m_method, PayMethod(method), this, &IncomeFormController::methodChanged);
}

QVariantList IncomeFormController::methodOptions() const {
    QVariantList options;
    for (const PayMethod method : enumValues<PayMethod>()) options.append(int(method));
    return options;
}

QVariant IncomeFormController::invoiceValue() const {
    return FinanceForm::uuidValue(m_invoiceUuid);
}

void IncomeFormController::setInvoiceValue(const QVariant& value) {
    updateProperty(m_invoiceUuid, chosenUuid(value), this, &IncomeFormController::invoiceChanged);
}

PaymentRecord IncomeFormController::buildRecord(qint64 amount) const {
    PaymentRecord record;
    // An edit keeps its uuid, so the save addresses the same record; a new payment gets a fresh
    // uuid on each call, which is why save builds the record just once.
    record.uuid = m_existing ? m_existing->uuid : newUuid();
    record.amount = amount;
    record.date = date();
    record.method = m_method;
    record.invoiceUuid = m_invoiceUuid;
    record.projectUuid = projectUuid();
    // The sheet offers no client: an edit keeps the record's own.
    if (m_existing) {
        record.clientUuid = m_existing->clientUuid;
        record.transferInvoiceUuid = m_existing->transferInvoiceUuid;
        record.transferGroupUuid = m_existing->transferGroupUuid;
    }
    record.note = noteText().trimmed();
    return record;
}

bool IncomeFormController::save() {
    return saveWith([this] {
        const PaymentRecord record = buildRecord(amount());
        auto& payments = paymentRecordsRepoProvider();
        auto& invoices = invoicesRepoProvider();
        // The write comes before any settling, since resettle is given the repositories and not
        // this record. For a payment moved from invoice A to invoice B, B is settled first and A
        // after it.
        payments.save(record);
        if (record.invoiceUuid) Settlement::resettle(payments, invoices, *record.invoiceUuid);
        const auto former = m_existing ? m_existing->invoiceUuid : std::nullopt;
        // The invoice the payment left has one payment less.
        if (former && former != record.invoiceUuid)
            Settlement::resettle(payments, invoices, *former, true);
        return Written::Saved;
    });
}

bool IncomeRemoval::isTransfer(const QVariant& record) const {
    const auto found = paymentRecordsRepoProvider().byUuid(recordUuid(record));
    return found && MoneyRules::isTransfer(*found);
}

// Answers false only when undoing a transfer fails; a plain payment is removed and its invoice, if
// it has one, is settled without it.
bool IncomeRemoval::removeIncome(const PaymentRecord& record) {
    auto& payments = paymentRecordsRepoProvider();
    auto& invoices = invoicesRepoProvider();
    // A transfer record never goes alone.
    if (MoneyRules::isTransfer(record)) return Settlement::undoTransfer(payments, invoices, record);
    payments.remove(record.uuid);
    if (record.invoiceUuid) Settlement::resettle(payments, invoices, *record.invoiceUuid, true);
    return true;
}

QVariantMap IncomeRemoval::remove(const QVariant& record) {
    const auto outcome = [](bool removed, const char *failure) {
        return QVariantMap{{QStringLiteral("removed"), removed},
                           {QStringLiteral("failure"), QString::fromLatin1(failure)}};
    };
    // Looked up again rather than taken from the view's map, which may be older than the stored
    // record.
    const auto found = paymentRecordsRepoProvider().byUuid(recordUuid(record));
    if (!found) return outcome(false, "");
    // Exceptions stop here and become a translation key, so the view handles a throw and a refused
    // undo in the same way.
    try {
        if (removeIncome(*found)) return outcome(true, "");
        return outcome(false, "finance.transfer_failed");
    } catch (...) {
        ScreenCall::logFailure("income removal", std::current_exception());
        return outcome(false, "common.error_failed");
    }
}

#include "moc_income_form_controller.cpp"
