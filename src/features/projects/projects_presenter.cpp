#include "features/projects/projects_presenter.h"

#include "core/finance/payment_attribution.h"
#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/search_query.h"
#include "core/widgets/picker_options.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kCard = QStringLiteral("card");
const QString kHeader = QStringLiteral("header");
const QString kMain = QStringLiteral("main");
const QString kFinished = QStringLiteral("finished");
const QString kHeaderKey = QStringLiteral("finishedHeader");

// The card of a row that shows none (the header, the empty half of a pair):
// every value a card reads, none of them shown. Delegates are reused across
// rows, so a card may read a row's values for a moment before it goes.
const QVariantMap& blankCard() {
    static const QVariantMap blank{
        {QStringLiteral("uuid"), QString()},
        {QStringLiteral("title"), QString()},
        {QStringLiteral("status"), QString()},
        {QStringLiteral("statusLabel"), QString()},
        {QStringLiteral("statusColor"), QColor(Qt::transparent)},
        {QStringLiteral("progress"), 0.0},
        {QStringLiteral("progressKnown"), false},
        {QStringLiteral("percentText"), QString()},
        {QStringLiteral("clientName"), QString()},
        {QStringLiteral("doneText"), QString()},
        {QStringLiteral("daysText"), QString()},
        {QStringLiteral("daysColor"), QColor(Qt::transparent)},
        {QStringLiteral("metaSpans"), QVariantList()},
        {QStringLiteral("receivedText"), QString()},
        {QStringLiteral("targetText"), QString()},
        {QStringLiteral("moneyLine"), QString()},
    };
    return blank;
}

QVariantMap metaSpan(const QString& kind, const QString& text, const QColor& color, bool bold,
                     bool separator) {
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("text"), text},
            {QStringLiteral("color"), color},
            {QStringLiteral("bold"), bold},
            {QStringLiteral("separator"), separator}};
}

std::optional<ProjectStatus> statusNamed(const QString& name) {
    for (ProjectStatus s : enumValues<ProjectStatus>()) {
        if (enumName(s) == name) return s;
    }
    return std::nullopt;
}

}  // namespace

namespace {

template <class T>
T& slot(std::vector<T>& table, int index) {
    if (std::size_t(index) >= table.size()) table.resize(std::size_t(index) + 1);
    return table[std::size_t(index)];
}

template <class T>
const T& at(const std::vector<T>& table, int index) {
    static const T none{};
    return std::size_t(index) < table.size() ? table[std::size_t(index)] : none;
}

}  // namespace

int ProjectCardFigureTable::indexOf(const QString& projectUuid) {
    const auto it = m_index.constFind(projectUuid);
    if (it != m_index.cend()) return *it;
    const int index = int(m_index.size());
    m_index.insert(projectUuid, index);
    return index;
}

void ProjectCardFigureTable::countTasks(const std::vector<TaskItem>& tasks) {
    m_tasks.assign(m_tasks.size(), {});
    for (const TaskItem& t : tasks) {
        if (t.projectUuid) slot(m_tasks, indexOf(*t.projectUuid)).add(t);
    }
}

void ProjectCardFigureTable::sumPayments(const std::vector<PaymentRecord>& payments,
                                         const DateRange& month) {
    m_payments.assign(m_payments.size(), {});
    const LocalDaySpan inMonth(month);
    for (const PaymentRecord& p : payments) {
        if (const std::optional<QString> project = PaymentAttribution::ownProject(p))
            slot(m_payments, indexOf(*project)).add(p, inMonth.contains(p.date));
    }
}

void ProjectCardFigureTable::sumTime(const std::vector<TimeEntry>& entries) {
    m_time.assign(m_time.size(), {});
    for (const TimeEntry& e : entries) slot(m_time, indexOf(e.projectUuid)).add(e);
}

void ProjectCardFigureTable::sumChanges(const std::vector<ScopeChange>& changes) {
    m_changes.assign(m_changes.size(), {});
    for (const ScopeChange& c : changes) slot(m_changes, indexOf(c.projectUuid)).add(c);
}

ProjectFigures ProjectCardFigureTable::of(int index, const Project& project) const {
    return ProjectTally{at(m_tasks, index), at(m_payments, index), at(m_time, index),
                        at(m_changes, index)}
        .figuresOf(project);
}

std::optional<qint64> projectDaysLeft(const Project& project, const QDate& today) {
    if (!isOpenStatus(project.status) || !project.dueDate || !project.dueDate->isValid())
        return std::nullopt;
    return today.daysTo(project.dueDate->toLocalTime().date());
}

ProjectsPresenter::ProjectsPresenter(QObject *parent)
    : RowListModel({{KindRole, "kind"},
                    {SectionRole, "section"},
                    {CardRole, "card"},
                    {SecondRole, "second"},
                    {HasSecondRole, "hasSecond"},
                    {HeaderTextRole, "headerText"},
                    {ExpandedRole, "expanded"}},
                   parent) {
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_sortedDirty = true;
        rebuild(false);
    });
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_sortedDirty = true;
        m_clientOptions.clear();
        emit optionsChanged();
        rebuild(false);
    });
    connect(&tasksRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_figures.countTasks(tasksRepoProvider().items());
        rebuild(false);
    });
    connect(&paymentRecordsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_figures.sumPayments(paymentRecordsRepoProvider().items(), m_month);
        rebuild(false);
    });
    connect(&timeEntriesRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_figures.sumTime(timeEntriesRepoProvider().items());
        rebuild(false);
    });
    connect(&scopeChangesRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_figures.sumChanges(scopeChangesRepoProvider().items());
        rebuild(false);
    });
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        m_clientOptions.clear();
        emit optionsChanged();
        rebuild(false);
    });
    m_figures.countTasks(tasksRepoProvider().items());
    m_figures.sumTime(timeEntriesRepoProvider().items());
    m_figures.sumChanges(scopeChangesRepoProvider().items());
    rebuild(true);
}

void ProjectsPresenter::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    rebuild(true);
}

QString ProjectsPresenter::statusFilter() const {
    return m_statusFilter ? enumName(*m_statusFilter) : QString();
}

void ProjectsPresenter::setStatusFilter(const QString& status) {
    const std::optional<ProjectStatus> next = statusNamed(status);
    if (!next && !status.isEmpty())
        qCDebug(lcUi).noquote() << "projects list: no status named" << status << "; showing all";
    if (next == m_statusFilter) return;
    m_statusFilter = next;
    emit statusFilterChanged();
    rebuild(true);
}

QVariant ProjectsPresenter::clientFilterValue() const {
    return m_clientFilter ? QVariant(*m_clientFilter) : QVariant();
}

void ProjectsPresenter::setClientFilterValue(const QVariant& uuid) {
    std::optional<QString> next;
    if (uuid.isValid() && !uuid.isNull() && !uuid.toString().isEmpty()) next = uuid.toString();
    if (next == m_clientFilter) return;
    m_clientFilter = next;
    emit clientFilterChanged();
    rebuild(true);
}

void ProjectsPresenter::setShowFinished(bool show) {
    if (show == m_showFinished) return;
    m_showFinished = show;
    emit showFinishedChanged();
    rebuild(true);
}

void ProjectsPresenter::setColumns(int columns) {
    columns = std::clamp(columns, 1, 2);
    if (columns == m_columns) return;
    m_columns = columns;
    emit columnsChanged();
    rebuild(true);
}

void ProjectsPresenter::setErrorColor(const QColor& color) {
    if (color == m_errorColor) return;
    m_errorColor = color;
    emit colorsChanged();
    dropCards();
    rebuild(false);
}

void ProjectsPresenter::setFadedColor(const QColor& color) {
    if (color == m_fadedColor) return;
    m_fadedColor = color;
    emit colorsChanged();
    dropCards();
    rebuild(false);
}

QVariantList ProjectsPresenter::statusOptions() const {
    PickerOptions out;
    out.none(Localization::text("common.all"));
    for (ProjectStatus s : enumValues<ProjectStatus>()) out.add(enumName(s), projectStatusLabel(s));
    return out.list();
}

QVariantList ProjectsPresenter::clientOptions() const {
    if (!m_clientOptions.isEmpty()) return m_clientOptions;
    PickerOptions out;
    out.none(Localization::text("reports.all_clients"));
    for (const Client& c : clientsRepoProvider().items()) out.add(c.uuid, c.name, c.company);
    // Made once per change of the clients or the language.
    m_clientOptions = out.list();
    return m_clientOptions;
}

void ProjectsPresenter::clearFilters() {
    const bool query = !m_query.isEmpty();
    const bool status = m_statusFilter.has_value();
    const bool client = m_clientFilter.has_value();
    m_query.clear();
    m_statusFilter.reset();
    m_clientFilter.reset();
    if (query) emit queryChanged();
    if (status) emit statusFilterChanged();
    if (client) emit clientFilterChanged();
    if (query || status || client) rebuild(true);
}

QStringList ProjectsPresenter::listedUuids() const {
    return m_listed;
}

void ProjectsPresenter::dropCards() {
    for (auto& entry : m_cache) entry.second.cardReady = false;
}

ProjectsPresenter::Cached& ProjectsPresenter::cachedOf(const Project& project, const Client *client,
                                                       qint64 noDue) {
    const QString name = client ? client->name : QString();
    const QString company = client ? client->company : QString();
    auto it = m_cache.find(project.uuid);
    if (it != m_cache.end() && it->second.project == project &&
        it->second.hasClient == (client != nullptr) && it->second.clientName == name &&
        it->second.clientCompany == company)
        return it->second;
    Cached c;
    c.project = project;
    c.clientName = name;
    c.clientCompany = company;
    c.hasClient = client != nullptr;
    c.haystack = SearchQuery::haystack({project.title, project.description, project.scope,
                                        projectStatusLabel(project.status), name, company});
    // Local-time conversions are dear: each due date is converted once.
    c.dueMs = project.dueDate && project.dueDate->isValid() ? project.dueDate->toMSecsSinceEpoch()
                                                            : noDue;
    c.open = isOpenStatus(project.status);
    c.figureIndex = m_figures.indexOf(project.uuid);
    if (it != m_cache.end()) {
        it->second = std::move(c);
        return it->second;
    }
    return m_cache.emplace(project.uuid, std::move(c)).first->second;
}

const QVariantMap& ProjectsPresenter::cardOf(Cached& cached) {
    const ProjectFigures figures = m_figures.of(cached.figureIndex, cached.project);
    if (!cached.cardReady || figures != cached.figures) {
        cached.figures = figures;
        cached.card = cardValues(cached);
        cached.row.clear();
        cached.cardReady = true;
    }
    return cached.card;
}

QVariantMap ProjectsPresenter::cardValues(const Cached& cached) const {
    const Project& p = cached.project;
    const ProjectFigures& f = cached.figures;
    const bool hasTasks = f.taskCount > 0;

    QString daysText;
    QColor daysColor;
    if (const auto days = projectDaysLeft(p, m_today)) {
        if (*days < 0) {
            daysText = Localization::counted("projects.days_overdue", -*days);
            daysColor = m_errorColor;
        } else {
            daysText = Localization::counted("projects.days_left", *days);
            daysColor = *days <= 3 ? kSoonColor : m_fadedColor;
        }
    }
    const QString doneText =
        hasTasks ? Formats::faDigitsIfFa(QStringLiteral("%1/%2").arg(f.doneCount).arg(f.taskCount))
                 : QString();

    // Each span after the first is preceded by the separator.
    QVariantList spans;
    if (cached.hasClient)
        spans.append(
            metaSpan(QStringLiteral("client"), cached.clientName, m_fadedColor, false, false));
    if (hasTasks)
        spans.append(
            metaSpan(QStringLiteral("done"), doneText, m_fadedColor, true, !spans.isEmpty()));
    if (!daysText.isEmpty())
        spans.append(metaSpan(QStringLiteral("days"), daysText, daysColor, true, !spans.isEmpty()));

    // A retainer compares this month's payments with its fee, the others all
    // payments with their amount or billed time.
    const qint64 received = p.budgetType == BudgetType::retainer ? f.receivedThisMonth : f.received;
    const qint64 target = f.budgetTarget;
    QString receivedText;
    QString targetText;
    QString moneyLine;
    if (target > 0 || received > 0) {
        receivedText = Formats::money(received);
        moneyLine = Localization::text("finance.received").toHtmlEscaped() + Formats::colon() +
                    QStringLiteral("<b>") + receivedText.toHtmlEscaped() + QStringLiteral("</b>");
        if (target > 0) {
            targetText = Formats::money(target);
            moneyLine += u' ' + Localization::text("common.of").toHtmlEscaped() + u' ' +
                         targetText.toHtmlEscaped();
        }
    }

    return {
        {QStringLiteral("uuid"), p.uuid},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("status"), enumName(p.status)},
        {QStringLiteral("statusLabel"), projectStatusLabel(p.status)},
        {QStringLiteral("statusColor"), projectStatusColor(p.status)},
        {QStringLiteral("progress"), f.progress()},
        {QStringLiteral("progressKnown"), hasTasks},
        {QStringLiteral("percentText"),
         hasTasks ? Formats::percent(f.progressPercent()) : Formats::kNoDate},
        {QStringLiteral("clientName"), cached.hasClient ? cached.clientName : QString()},
        {QStringLiteral("doneText"), doneText},
        {QStringLiteral("daysText"), daysText},
        {QStringLiteral("daysColor"), daysColor},
        {QStringLiteral("metaSpans"), spans},
        {QStringLiteral("receivedText"), receivedText},
        {QStringLiteral("targetText"), targetText},
        {QStringLiteral("moneyLine"), moneyLine},
    };
}

void ProjectsPresenter::appendPart(QList<Row>& rows, const QList<Cached *>& part,
                                   const QString& section) {
    const auto cardRow = [&](const QString& key, const QVariantMap& first,
                             const QVariantMap& second, bool hasSecond) {
        rows.append(Row{key, {kCard, section, first, second, hasSecond, QString(), false}});
    };
    if (m_columns == 1) {
        // Ten thousand rows of seven values each cost more than the rest of
        // a rebuild, so each card keeps its row until the card changes.
        for (Cached *c : part) {
            if (c->row.isEmpty() || c->rowSection != section) {
                c->row = {kCard, section, c->card, blankCard(), false, QString(), false};
                c->rowSection = section;
            }
            rows.append(Row{c->project.uuid, c->row});
        }
        return;
    }
    // Pairs are keyed by place: a card that moves changes the pairs between.
    for (qsizetype i = 0; i < part.size(); i += 2) {
        const bool hasSecond = i + 1 < part.size();
        cardRow(section + u':' + QString::number(i / 2), part[i]->card,
                hasSecond ? part[i + 1]->card : blankCard(), hasSecond);
    }
}

void ProjectsPresenter::sortAll(qint64 noDue) {
    const auto& clients = clientsRepoProvider().items();
    QHash<QString, const Client *> clientByUuid;
    clientByUuid.reserve(qsizetype(clients.size()));
    for (const Client& c : clients) {
        if (!clientByUuid.contains(c.uuid)) clientByUuid.insert(c.uuid, &c);
    }
    const auto& projects = projectsRepoProvider().items();
    m_sorted.clear();
    m_sorted.reserve(projects.size());
    for (const Project& p : projects) {
        const Client *client = p.clientUuid ? clientByUuid.value(*p.clientUuid) : nullptr;
        m_sorted.push_back(&cachedOf(p, client, noDue));
    }
    // Deleted projects leave the cache.
    if (m_cache.size() > projects.size()) {
        QSet<QString> present;
        present.reserve(qsizetype(projects.size()));
        for (const Project& p : projects) present.insert(p.uuid);
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = present.contains(it->first) ? std::next(it) : m_cache.erase(it);
    }
    // The order the list promises is openness, then due date; the uuid only
    // keeps equal keys from swapping between rebuilds.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Cached *a, const Cached *b) {
        if (a->open != b->open) return a->open;
        if (a->dueMs != b->dueMs) return a->dueMs < b->dueMs;
        return a->project.uuid < b->project.uuid;
    });
}

void ProjectsPresenter::rebuild(bool reset) {
    const QDate today = DeviceClock::now().date();
    if (today != m_today || !m_month.start.isValid()) {
        m_today = today;
        const DateRange month = DateRanges::thisMonth(today);
        if (month != m_month) {
            m_month = month;
            m_figures.sumPayments(paymentRecordsRepoProvider().items(), m_month);
        }
        dropCards();
    }
    const QString language = localizationProvider().language();
    if (language != m_language) {
        // Status labels are searched and shown.
        m_language = language;
        m_sorted.clear();
        m_cache.clear();
        m_sortedDirty = true;
    }

    // A deleted client must not hide every project: its filter goes now.
    if (m_clientFilter && !clientsRepoProvider().byUuid(m_clientFilter)) {
        m_clientFilter.reset();
        emit clientFilterChanged();
        reset = true;
    }
    if (m_sortedDirty) {
        sortAll(DateRanges::startOfDay(QDate(2100, 1, 1)).toMSecsSinceEpoch());
        m_sortedDirty = false;
    }

    const SearchQuery search(m_query);
    const bool active = m_statusFilter || m_clientFilter || !search.isEmpty();
    QList<Cached *> main;
    QList<Cached *> finished;
    for (Cached *c : m_sorted) {
        const Project& p = c->project;
        if (m_statusFilter && p.status != *m_statusFilter) continue;
        if (m_clientFilter && p.clientUuid != m_clientFilter) continue;
        if (!search.isEmpty() && !search.matchesNormalized(c->haystack)) continue;
        if (active || c->open) {
            main.append(c);
        } else {
            finished.append(c);
        }
    }
    const bool showFinishedCards = !active && m_showFinished;
    for (Cached *c : main) cardOf(*c);
    if (showFinishedCards) {
        for (Cached *c : finished) cardOf(*c);
    }

    QList<Row> rows;
    rows.reserve(main.size() + finished.size() + 1);
    appendPart(rows, main, kMain);
    if (!finished.isEmpty()) {
        const QString headerText = Localization::text("projects.finished_section") +
                                   QStringLiteral(" (") + Formats::number(finished.size()) + u')';
        rows.append(
            Row{kHeaderKey,
                {kHeader, kFinished, blankCard(), blankCard(), false, headerText, m_showFinished}});
        if (showFinishedCards) appendPart(rows, finished, kFinished);
    }

    m_listed.clear();
    m_listed.reserve(main.size() + finished.size());
    for (const Cached *c : main) m_listed.append(c->project.uuid);
    if (showFinishedCards) {
        for (const Cached *c : finished) m_listed.append(c->project.uuid);
    }

    if (reset) {
        RowListModel::reset(std::move(rows));
    } else {
        update(std::move(rows));
    }

    const Body body = !main.isEmpty() || !finished.isEmpty() ? Body::List
                      : active                               ? Body::NoMatch
                                                             : Body::Empty;
    const int finishedCount = int(finished.size());
    if (body != m_body || active != m_filterActive || finishedCount != m_finishedCount) {
        m_body = body;
        m_filterActive = active;
        m_finishedCount = finishedCount;
        emit bodyChanged();
    }
}
