/*
 * Turns the chosen period, client and project into the figures, rows and texts of a reports page.
 * Each filter setter stores its value, signals the change and calls rebuild, which computes the
 * report, takes back the filters it kept, builds the rows and signals the new data. Changes in the
 * repositories or the language go through schedule instead, so a burst of them ends in one
 * rebuild. The text getters mostly format the last computed report, while names and client options
 * are read from the repositories when asked. An export works on content taken at its start and may
 * outlive the presenter.
 */
#include "features/reports/reports_presenter.h"

#include "core/accounts/settlement.h"
#include "core/export/export_format.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/option_filter.h"
#include "features/reports/work_report_exporter.h"

#include <QPointer>
#include <QVariantMap>

namespace {

// Accents travel in the rows as plain text: either a role word or a literal colour, so whatever
// reads them has to accept both forms.
const QString kPrimary = QStringLiteral("primary");
const QString kFaded = QStringLiteral("faded");
const QString kGreen = QStringLiteral("#1DB954");
const QString kAmber = QStringLiteral("#F59E0B");

// An invalid value marks the "all" entry of a picker; other entries carry a record's uuid.
QVariantMap option(const QVariant& value, const QString& label) {
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

QString withUnit(const QString& amount) {
    return amount + u' ' + Localization::text("common.toman");
}

}  // namespace

QString reportProjectName(const std::vector<Project>& projects,
                          const std::optional<QString>& uuid) {
    const auto project = findByUuid(projects, uuid);
    return project ? project->title : QString();
}

ReportProjectNames::ReportProjectNames(const std::vector<Project>& projects) {
    m_titles.reserve(qsizetype(projects.size()));
    // On duplicate uuids the first project wins; a bare insert would replace its title with the
    // later one.
    for (const Project& project : projects)
        if (!m_titles.contains(project.uuid)) m_titles.insert(project.uuid, project.title);
}

// An unset uuid and one that no project has both give empty text, so callers need no separate
// check.
QString ReportProjectNames::of(const std::optional<QString>& uuid) const {
    return uuid ? m_titles.value(*uuid) : QString();
}

// The order here is the order of a row's values: the row builders fill the first seven, sections()
// appends the last three. A role added or moved here needs the same change in all of them.
ReportRowsModel::ReportRowsModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {TitleRole, "title"},
                    {SubRole, "sub"},
                    {TrailingRole, "trailing"},
                    {IconRole, "iconName"},
                    {AccentRole, "accent"},
                    {TrailingAccentRole, "trailingAccent"},
                    {SectionRole, "section"},
                    {HintRole, "hint"},
                    {FirstRole, "first"}},
                   parent) {}

// Joins the lists and completes their rows. Two tasks, no entries and one payment give four rows:
// two keyed "t:" plus uuid, then "e:empty", then one keyed "p:" plus uuid.
QList<RowListModel::Row> ReportRowsModel::sections(QList<Row> tasks, QList<Row> entries,
                                                   QList<Row> payments) {
    QList<Row> out;
    // The extra three leave room for a hint row in every section, should all lists be empty.
    out.reserve(tasks.size() + entries.size() + payments.size() + 3);
    const auto add = [&out](QList<Row>& rows, const char *prefix, const char *title,
                            const char *empty) {
        const QString section = Localization::text(title);
        if (rows.isEmpty()) {
            // The hint row has no uuid and carries its text as the title. It counts as first too,
            // so an empty section still has a row that leads it.
            out.append({QLatin1String(prefix) + QStringLiteral("empty"),
                        {QString(), Localization::text(empty), QString(), QString(), QString(),
                         kFaded, kFaded, section, true, true}});
            return;
        }
        bool first = true;
        for (Row& row : rows) {
            // The prefix keeps keys of different sections apart even if two records share a uuid.
            // The uuid among the values stays bare, for looking the record up.
            row.key.prepend(QLatin1String(prefix));
            // Appends section, hint and first, in the order of the roles; a builder that delivered
            // more or fewer than seven values would shift these three.
            row.values << section << false << first;
            first = false;
            out.append(std::move(row));
        }
    };
    add(tasks, "t:", "reports.tasks_done", "reports.no_tasks");
    add(entries, "e:", "reports.time_entries", "reports.no_time");
    add(payments, "p:", "reports.income", "reports.no_income");
    return out;
}

QList<RowListModel::Row> ReportRowsModel::taskRows(const ReportRecords<TaskItem>& tasks,
                                                   const std::vector<Project>& projects) {
    // The titles are hashed once per list, so each row costs one lookup instead of a search
    // through the projects.
    const ReportProjectNames names(projects);
    return rowsOf(tasks, [&names](const TaskItem& t) {
        const QString sub = names.of(t.projectUuid);
        return Row{t.uuid,
                   {t.uuid, t.title, sub, Formats::shortDate(t.doneAt),
                    QStringLiteral("check_circle"), kPrimary, kPrimary}};
    });
}

QList<RowListModel::Row> ReportRowsModel::entryRows(const ReportRecords<TimeEntry>& entries,
                                                    const std::vector<Project>& projects) {
    const ReportProjectNames names(projects);
    return rowsOf(entries, [&names](const TimeEntry& e) {
        // The note is the better title; the project's name stands in only when the note is empty,
        // and the title stays empty when there is neither.
        const QString title = e.note.isEmpty() ? names.of(e.projectUuid) : e.note;
        return Row{
            e.uuid,
            {e.uuid, title, Formats::shortDate(e.startedAt), Formats::duration(e.durationSeconds),
             QStringLiteral("schedule"), kFaded, kPrimary}};
    });
}

QList<RowListModel::Row> ReportRowsModel::paymentRows(const ReportRecords<PaymentRecord>& payments,
                                                      const std::vector<Project>& projects,
                                                      const std::vector<Invoice>& invoices) {
    const ReportProjectNames names(projects);
    return rowsOf(payments, [&](const PaymentRecord& p) {
        const bool leg = MoneyRules::isTransfer(p);
        QString title;
        QString amount;
        if (leg) {
            title = Formats::bidiSafe(Settlement::transferLabel(invoices, p));
            // The lowest 64-bit value has no positive counterpart and negating it would overflow,
            // so it is shown as the highest one, one less than its true size. Any other negative
            // is simply negated: -500 gives 500, and the minus is added as text below.
            const qint64 magnitude = p.amount == std::numeric_limits<qint64>::min()
                                         ? std::numeric_limits<qint64>::max()
                                         : (p.amount < 0 ? -p.amount : p.amount);
            // The sign stays before its digits under right to left.
            amount =
                Formats::bidiSafe((p.amount < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                  withUnit(Formats::money(magnitude)));
        } else {
            // An ordinary payment is titled like a time entry, and its amount is formatted as it
            // stands, without an added sign.
            title = p.note.isEmpty() ? names.of(p.projectUuid) : p.note;
            amount = withUnit(Formats::money(p.amount));
        }
        // Amber marks only a transfer with a negative amount. A transfer of zero shows a plus and
        // is green, as is every ordinary payment.
        const QString accent = leg && p.amount < 0 ? kAmber : kGreen;
        return Row{
            p.uuid,
            {p.uuid, title, Formats::shortDate(p.date), amount,
             leg ? QStringLiteral("call_split") : QStringLiteral("payments"), accent, accent}};
    });
}

ReportsPresenter::ReportsPresenter(QObject *parent) : ScreenReporter(parent) {
    const auto watch = [this](RecordRepoModel& repo) {
        connect(&repo, &RecordRepoModel::itemsChanged, this, &ReportsPresenter::schedule);
    };
    watch(projectsRepoProvider());
    watch(clientsRepoProvider());
    watch(tasksRepoProvider());
    watch(timeEntriesRepoProvider());
    watch(paymentRecordsRepoProvider());
    watch(invoicesRepoProvider());
    watch(expensesRepoProvider());
    // Rows hold finished, translated texts, so a new language needs a rebuild. The signal sent at
    // once refreshes the texts bound to the filters, such as the date placeholders; the rest
    // follow with dataChanged.
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        emit filterChanged();
        schedule();
    });
    rebuild(true);
}

// Queues one rebuild for the next pass of the event loop; further calls before it runs do nothing.
// The call is bound to this object, so Qt drops it if the presenter is destroyed first.
void ReportsPresenter::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct rebuild in the meantime has cleared the flag and already read the newest
            // records, so the queued one is skipped.
            if (m_scheduled) rebuild(false);
        },
        Qt::QueuedConnection);
}

void ReportsPresenter::rebuild(bool reset) {
    // Cleared before any work, so a change that arrives while the signals below are handled can
    // queue another rebuild.
    m_scheduled = false;
    // The report points into these lists; holding them keeps each as it was
    // until the next rebuild (a save meanwhile changes a copy).
    struct Lists {
        // Only lists whose records ReportData points to are held. Clients, invoices and expenses
        // are read during this call and nothing in the report refers to them afterwards. If the
        // report starts to keep records of another list, add that list here.
        EntityRepo<Project>::List projects = projectsRepoProvider().list();
        EntityRepo<TaskItem>::List tasks = tasksRepoProvider().list();
        EntityRepo<TimeEntry>::List entries = timeEntriesRepoProvider().list();
        EntityRepo<PaymentRecord>::List payments = paymentRecordsRepoProvider().list();
    };
    auto lists = std::make_shared<const Lists>();
    const auto& projects = *lists->projects;
    const auto& invoices = invoicesRepoProvider().items();
    const ReportInputs inputs{
        projects, clientsRepoProvider().items(), *lists->tasks, *lists->entries, *lists->payments,
        invoices, expensesRepoProvider().items()};
    // Replaces the whole report, including its hold on the previous lists, so references into the
    // old report's records must not be kept across a rebuild.
    m_data = ReportCalculator::compute(inputs, m_period, m_from, m_to, m_clientUuid, m_projectUuid,
                                       DeviceClock::now());
    // Moves only the pointer: the lists stay where they are, so the projects reference above
    // remains valid for the row builders below.
    m_data.lists = std::move(lists);
    // Compared before the filters are taken over, since afterwards they would be equal. A
    // difference means the calculation dropped a filter whose record is gone.
    const bool stale = m_data.clientUuid != m_clientUuid || m_data.projectUuid != m_projectUuid;
    m_clientUuid = m_data.clientUuid;
    m_projectUuid = m_data.projectUuid;
    auto taskRows = ReportRowsModel::taskRows(m_data.doneTasks, projects);
    auto entryRows = ReportRowsModel::entryRows(m_data.timeEntries, projects);
    auto paymentRows = ReportRowsModel::paymentRows(m_data.payments, projects, invoices);
    auto rows = ReportRowsModel::sections(std::move(taskRows), std::move(entryRows),
                                          std::move(paymentRows));
    // A dropped filter gives a different selection, so the rows are made anew even when only a
    // change of records led here.
    if (reset || stale) {
        m_rows.reset(std::move(rows));
    } else {
        m_rows.update(std::move(rows));
    }
    // The setters announce their own changes; this covers a filter that changed without one.
    if (stale) emit filterChanged();
    emit dataChanged();
}

// The number may come from the view, so it is checked before the cast. The upper bound relies on
// custom being the last enumerator: 0 to 3 pass, 4 is ignored.
void ReportsPresenter::setPeriod(int period) {
    if (period < 0 || period > int(ReportPeriod::custom) || period == int(m_period)) return;
    m_period = ReportPeriod(period);
    emit filterChanged();
    rebuild(true);
}

// A label's index is the number setPeriod takes, so the order has to follow ReportPeriod: index 2
// is this year.
QVariantList ReportsPresenter::periodLabels() const {
    return {Localization::text("common.today"), Localization::text("reports.this_month"),
            Localization::text("reports.this_year"), Localization::text("reports.custom")};
}

QString ReportsPresenter::fromText() const {
    return m_from ? Formats::date(*m_from) : Localization::text("reports.from_date");
}

QString ReportsPresenter::toText() const {
    return m_to ? Formats::date(*m_to) : Localization::text("reports.to_date");
}

// The start of the day in local time, which setFrom turns back into the same date.
QVariant ReportsPresenter::fromDate() const {
    return m_from ? QVariant(m_from->startOfDay()) : QVariant();
}

QVariant ReportsPresenter::toDate() const {
    return m_to ? QVariant(m_to->startOfDay()) : QVariant();
}

QVariant ReportsPresenter::client() const {
    return m_clientUuid ? QVariant(*m_clientUuid) : QVariant();
}

QVariant ReportsPresenter::project() const {
    return m_projectUuid ? QVariant(*m_projectUuid) : QVariant();
}

QVariantList ReportsPresenter::clientOptions() const {
    QVariantList out{option(QVariant(), Localization::text("reports.all_clients"))};
    for (const Client& client : clientsRepoProvider().items())
        out.append(option(client.uuid, client.name));
    return out;
}

QVariantList ReportsPresenter::projectOptions() const {
    QVariantList out{option(QVariant(), Localization::text("reports.all_projects"))};
    // These come from the last computed report, so they follow the chosen client only after a
    // rebuild.
    for (const Project& project : m_data.clientProjects)
        out.append(option(project.uuid, project.title));
    return out;
}

// The switches choose what is written out, not what is computed, so they signal without a rebuild.
void ReportsPresenter::setIncludeTaskTime(bool on) {
    if (on == m_includeTaskTime) return;
    m_includeTaskTime = on;
    emit switchesChanged();
}

void ReportsPresenter::setIncludeTotalTime(bool on) {
    if (on == m_includeTotalTime) return;
    m_includeTotalTime = on;
    emit switchesChanged();
}

void ReportsPresenter::setIncludeIncome(bool on) {
    if (on == m_includeIncome) return;
    m_includeIncome = on;
    emit switchesChanged();
}

QString ReportsPresenter::tasksDoneText() const {
    return Formats::number(qint64(m_data.doneTasks.size()));
}

QString ReportsPresenter::trackedText() const {
    return Formats::duration(m_data.trackedSeconds);
}

QString ReportsPresenter::incomeText() const {
    return withUnit(Formats::money(m_data.income));
}

QString ReportsPresenter::expensesText() const {
    return withUnit(Formats::money(m_data.expenses));
}

QString ReportsPresenter::netText() const {
    return withUnit(Formats::money(m_data.net));
}

// A value of zero is still shown as an amount; empty text means that there is no hourly value at
// all.
QString ReportsPresenter::hourlyText() const {
    return m_data.hourlyValue ? withUnit(Formats::money(*m_data.hourlyValue)) : QString();
}

// Uses lastDay because end is exclusive and could name the day after the period.
QString ReportsPresenter::rangeLine() const {
    return Localization::text("reports.export_range") + Formats::colon() +
           Formats::date(m_data.start) + QStringLiteral(" \u2014 ") + Formats::date(m_data.lastDay);
}

// Looks the client up afresh, so between a deletion and the queued rebuild the filter can still be
// set while its name is empty.
QString ReportsPresenter::clientLabel() const {
    if (!m_clientUuid) return Localization::text("reports.all_clients");
    const auto client = clientsRepoProvider().byUuid(m_clientUuid);
    return client ? client->name : QString();
}

QString ReportsPresenter::projectLabel() const {
    if (!m_projectUuid) return Localization::text("reports.all_projects");
    const auto project = projectsRepoProvider().byUuid(m_projectUuid);
    return project ? project->title : QString();
}

QString ReportsPresenter::reportText() const {
    const QString colon = Formats::colon();
    QString text = Localization::text("reports.export_title") + u'\n';
    text += rangeLine() + u'\n';
    text += Localization::text("reports.tasks_done") + colon + tasksDoneText() + u'\n';
    if (m_includeTotalTime)
        text += Localization::text("reports.tracked_time") + colon + trackedText() + u'\n';
    if (m_includeIncome)
        text += Localization::text("reports.income") + colon + incomeText() + u'\n';
    text += u'\n';
    if (!m_data.doneTasks.empty()) {
        text += Localization::text("reports.tasks_done") + Formats::endColon() + u'\n';
        // Tasks come from the held lists but projects from the repository as it is now; a task
        // whose project is no longer found is listed without the brackets.
        const auto& projects = projectsRepoProvider().items();
        for (const TaskItem& task : m_data.doneTasks) {
            text += QStringLiteral("• ") + task.title;
            const QString name = reportProjectName(projects, task.projectUuid);
            if (!name.isEmpty()) text += QStringLiteral(" (") + name + u')';
            text += QStringLiteral(" \u2014 ") + Formats::date(task.doneAt) + u'\n';
        }
    }
    return text;
}

void ReportsPresenter::chooseClient(const QVariant& value) {
    const std::optional<QString> uuid = chosenUuid(value);
    if (uuid == m_clientUuid) return;
    m_clientUuid = uuid;
    // Going back to all clients keeps the project, as it fits there too.
    if (uuid && m_projectUuid) {
        // Only a project of another client no longer fits; one without a client stays.
        const auto project = projectsRepoProvider().byUuid(m_projectUuid);
        // With a project of client A, choosing B clears it and choosing A keeps it. A project that
        // is not found is left to rebuild, which drops filters without a record.
        if (project && project->clientUuid && project->clientUuid != uuid) m_projectUuid.reset();
    }
    emit filterChanged();
    rebuild(true);
}

void ReportsPresenter::chooseProject(const QVariant& value) {
    const std::optional<QString> uuid = chosenUuid(value);
    if (uuid == m_projectUuid) return;
    m_projectUuid = uuid;
    emit filterChanged();
    rebuild(true);
}

// The first pick always goes through, as an unset date equals no date. The order of the two dates
// is not checked here; both go to the calculation as they are.
void ReportsPresenter::setFrom(const QDateTime& day) {
    if (!day.isValid()) return;
    // Converted before the date is taken, since the moment may be given in another zone: 21:30 UTC
    // on the 4th is 01:00 on the 5th at +03:30, and the 5th is the day meant.
    const QDate date = day.toLocalTime().date();
    if (m_from == date) return;
    m_from = date;
    emit filterChanged();
    rebuild(true);
}

void ReportsPresenter::setTo(const QDateTime& day) {
    if (!day.isValid()) return;
    const QDate date = day.toLocalTime().date();
    if (m_to == date) return;
    m_to = date;
    emit filterChanged();
    rebuild(true);
}

void ReportsPresenter::setExporting(bool on) {
    if (on == m_exporting) return;
    m_exporting = on;
    emit exportingChanged();
}

void ReportsPresenter::exportReport(const QVariant& format) {
    if (m_exporting || !format.isValid() || format.isNull()) return;
    bool isNumber = false;
    const int chosen = format.toInt(&isNumber);
    if (!isNumber) return;
    // Set before the task starts: a task that finished without waiting would clear the flag first,
    // and it would then stay on.
    setExporting(true);
    ScreenCall::start(this,
                      exportTask(chosen, WorkReportExporter::contentOf(*this), Formats::isFa()),
                      "report export");
}

// The parameters are values because a coroutine keeps its own copies across each wait, whereas
// references could dangle.
QCoro::Task<void> ReportsPresenter::exportTask(int format, WorkReportContent content, bool fa) {
    // The export runs on when the page closes; only the flag and the
    // report belong to it.
    QPointer<ReportsPresenter> self(this);
    if (format == int(ExportFormat::Csv)) {
        const std::optional<bool> saved =
            co_await WorkReportExporter::exportCsv(std::move(content), fa);
        // Without a result neither signal is sent. The pointer is tested after the wait because
        // the presenter may be gone by then.
        if (self && saved) {
            if (*saved)
                emit self->done(QStringLiteral("reports.csv_saved"));
            else
                emit self->failed(QStringLiteral("reports.csv_failed"));
        }
    } else {
        // Every format other than CSV ends up here, and its outcome is not signalled from this
        // class.
        co_await WorkReportExporter::exportPdf(std::move(content), fa);
    }
    // Reached on both paths and after the outcome signals, so their handlers still see an export
    // in progress.
    if (self) self->setExporting(false);
}

#include "moc_reports_presenter.cpp"
