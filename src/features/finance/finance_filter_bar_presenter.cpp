/*
 * Feeds the finance filter bar from the shared filter controller and holds no filter state of its
 * own. User actions go to the controller; its change signal comes back to rebuild, which
 * recomputes the option lists and picked values and signals the bar. The client and project lists
 * and the language feed the same rebuild. When the filter names a client or project that is not on
 * offer, the bar shows "all" at once and the filter itself is corrected on a later event-loop
 * turn.
 */
#include "features/finance/finance_filter_bar_presenter.h"

#include "core/accounts/finance_filter.h"
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/option_filter.h"
#include "core/widgets/picker_options.h"

#include <QColor>
#include <QTimer>

namespace {

// QML sees a wrapped nullptr as null, while a default QVariant would arrive as undefined. The
// "all" options carry the same null, so an unset filter value matches them.
QVariant variantOf(const std::optional<QString>& uuid) {
    return uuid ? QVariant(*uuid) : QVariant::fromValue(nullptr);
}

// Read from the controller at each call, so code that runs after a setter sees the new values.
const FinanceFilter& filter() {
    return financeFilterProvider().value();
}

}  // namespace

FinanceFilterBarPresenter::FinanceFilterBarPresenter(QObject *parent) : QObject(parent) {
    connect(&financeFilterProvider(), &FinanceFilterController::changed, this,
            &FinanceFilterBarPresenter::rebuild);
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &FinanceFilterBarPresenter::rebuild);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &FinanceFilterBarPresenter::rebuild);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &FinanceFilterBarPresenter::rebuild);
    // Called directly because no signal has fired yet; without it the option lists would be empty
    // until the first change.
    rebuild();
}

void FinanceFilterBarPresenter::rebuild() {
    const FinanceFilter& value = filter();
    const auto clients = clientsRepoProvider().list();
    const auto projects = projectsRepoProvider().list();

    // A null none: the filter's value reads as null too.
    m_clientOptions =
        PickerOptions()
            .none(Localization::text("reports.all_clients"), QVariant::fromValue(nullptr))
            .records(*clients, [](const Client& c) { return c.name; })
            .list();
    const bool clientExists = findByUuid(*clients, value.clientUuid).has_value();
    // A chosen client missing from the list counts as no client for the rest of this pass, so the
    // project list below falls back to all projects.
    const std::optional<QString> client = clientExists ? value.clientUuid : std::nullopt;
    m_clientValue = variantOf(client);

    PickerOptions projectOptions;
    projectOptions.none(Localization::text("reports.all_projects"), QVariant::fromValue(nullptr));
    // Set when the filter's project is among those listed. An unset projectUuid equals no uuid, so
    // it stays false then too.
    bool projectOffered = false;
    for (const Project& project : *projects) {
        // With client A picked, projects of client B are left out; with none picked, each project
        // passes.
        if (client && project.clientUuid != client) continue;
        projectOptions.add(project.uuid, project.title);
        if (project.uuid == value.projectUuid) projectOffered = true;
    }
    m_projectOptions = projectOptions.list();
    m_projectValue = variantOf(projectOffered ? value.projectUuid : std::nullopt);
    // A snapshot of what the bar shows. Comparing it with the last one keeps a repository change
    // that alters nothing here, such as an edited phone number, from waking the QML bindings.
    QVariantList shown{activeCount(),    periodChips(), custom(),        startText(),
                       endText(),        statusChips(), m_clientOptions, m_clientValue,
                       m_projectOptions, m_projectValue};
    if (shown != m_shown) {
        m_shown = std::move(shown);
        emit changed();
    }

    // Two cases need a reset: the filter's client is gone, or its project is set but not offered.
    // The flag keeps several rebuilds in one turn from queueing several resets.
    if ((client != value.clientUuid || (!projectOffered && value.projectUuid)) && !m_resetQueued) {
        m_resetQueued = true;
        // After this frame, and only while the bar is still there.
        QTimer::singleShot(0, this, &FinanceFilterBarPresenter::resetStale);
    }
}

void FinanceFilterBarPresenter::resetStale() {
    // Cleared before the setters below, since they can lead to another rebuild that has to be able
    // to queue its own reset.
    m_resetQueued = false;
    const FinanceFilter& value = filter();
    // Compares again instead of trusting the earlier check: if the filter changed in the meantime
    // and now agrees with the bar, nothing is reset.
    if (chosenUuid(m_clientValue) != value.clientUuid)
        financeFilterProvider().setClient(std::nullopt, projectsRepoProvider().items());
    // Reads the filter afresh, because setClient just above may have changed it.
    if (chosenUuid(m_projectValue) != filter().projectUuid)
        financeFilterProvider().setProject(std::nullopt);
}

int FinanceFilterBarPresenter::activeCount() const {
    return filter().activeCount();
}

QVariantList FinanceFilterBarPresenter::periodChips() const {
    // Indexed by the numeric value of FinancePeriod, so the labels must keep the enum's order.
    static constexpr const char *kLabels[] = {"finance.filter_all_time", "reports.this_month",
                                              "reports.this_year", "reports.custom"};
    QVariantList chips;
    for (int period = 0; period < 4; ++period) {
        chips.append(QVariantMap{{QStringLiteral("period"), period},
                                 {QStringLiteral("label"), Localization::text(kLabels[period])},
                                 {QStringLiteral("selected"), int(filter().period) == period}});
    }
    return chips;
}

bool FinanceFilterBarPresenter::custom() const {
    return filter().period == FinancePeriod::custom;
}

QString FinanceFilterBarPresenter::startText() const {
    // Without a date the button shows a prompt in its place.
    return filter().customStart ? Formats::date(filter().customStart)
                                : Localization::text("reports.from_date");
}

QString FinanceFilterBarPresenter::endText() const {
    return filter().customEnd ? Formats::date(filter().customEnd)
                              : Localization::text("reports.to_date");
}

QDateTime FinanceFilterBarPresenter::startDate() const {
    return filter().customStart.value_or(QDateTime());
}

QDateTime FinanceFilterBarPresenter::endDate() const {
    return filter().customEnd.value_or(QDateTime());
}

QVariantList FinanceFilterBarPresenter::statusChips() const {
    QVariantList chips;
    for (InvoiceStatus status : enumValues<InvoiceStatus>()) {
        QColor tint = invoiceStatusColor(status);
        // The same status colour at 16% opacity, so text in the full colour stays readable on it.
        tint.setAlphaF(0.16f);
        chips.append(QVariantMap{{QStringLiteral("status"), int(status)},
                                 {QStringLiteral("label"), invoiceStatusLabel(status)},
                                 {QStringLiteral("color"), invoiceStatusColor(status)},
                                 {QStringLiteral("tint"), tint},
                                 {QStringLiteral("selected"), filter().statuses.contains(status)}});
    }
    return chips;
}

void FinanceFilterBarPresenter::setPeriod(int period) {
    // Numbers come from QML as plain ints; one outside the enum is dropped before the cast.
    if (period < 0 || period > int(FinancePeriod::custom)) return;
    financeFilterProvider().setPeriod(FinancePeriod(period));
}

void FinanceFilterBarPresenter::setCustomStart(const QDateTime& date) {
    // An invalid date is ignored and leaves the earlier one in place.
    if (date.isValid()) financeFilterProvider().setCustomStart(date);
}

void FinanceFilterBarPresenter::setCustomEnd(const QDateTime& date) {
    if (date.isValid()) financeFilterProvider().setCustomEnd(date);
}

void FinanceFilterBarPresenter::toggleStatus(int status) {
    const auto values = enumValues<InvoiceStatus>();
    // The chips send int(status), used here as an index into the enum's values. The two agree as
    // long as the statuses are numbered from 0 without gaps, in list order.
    if (status >= 0 && status < values.size()) financeFilterProvider().toggleStatus(values[status]);
}

void FinanceFilterBarPresenter::pickClient(const QVariant& uuid) {
    financeFilterProvider().setClient(chosenUuid(uuid), projectsRepoProvider().items());
}

void FinanceFilterBarPresenter::pickProject(const QVariant& uuid) {
    financeFilterProvider().setProject(chosenUuid(uuid));
}

// Like the other actions it touches no member: the chips and pickers follow when the controller
// signals the change.
void FinanceFilterBarPresenter::clear() {
    financeFilterProvider().clear();
}

#include "moc_finance_filter_bar_presenter.cpp"
