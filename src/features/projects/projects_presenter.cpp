/*
 * Turns projects, clients, tasks, payments, time entries and scope changes into the rows of a
 * filtered list of project cards. A change in tasks, payments, time or scope changes adds up that
 * collection's figures again, by project, and then calls rebuild, where new filters, folds,
 * columns, colours and languages end up too. rebuild settles the day, the month and the language
 * first, sorts if the order is marked dirty, sifts the projects into main and finished, and hands
 * the rows to the base model. Cards and rows are kept between rebuilds; generations, epochs and
 * card versions tell which of them still stand.
 */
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
// Shares one key space with the project uuids of single rows and the "main:0" style keys of pairs,
// so it must differ from both.
const QString kHeaderKey = QStringLiteral("finishedHeader");

// The card of a row that shows none (the header, the empty half of a pair):
// every value a card reads, none of them shown. Delegates are reused across
// rows, so a card may read a row's values for a moment before it goes.
const QVariantMap& blankCard() {
    // Built on the first call and then shared by reference. Its keys must stay the same as those
    // cardValues returns, or a reused card would read a value that is not there.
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

// No match gives none, which setStatusFilter takes as no filter.
std::optional<ProjectStatus> statusNamed(const QString& name) {
    for (ProjectStatus s : enumValues<ProjectStatus>()) {
        if (enumName(s) == name) return s;
    }
    return std::nullopt;
}

}  // namespace

namespace {

// Grows the table with zero tallies up to index. The reference holds only until the next call that
// grows the table, so callers add to it at once.
template <class T>
T& slot(std::vector<T>& table, int index) {
    if (std::size_t(index) >= table.size()) table.resize(std::size_t(index) + 1);
    return table[std::size_t(index)];
}

// The four tables differ in length, since each grows only as far as the projects its own records
// name. A place past the end reads as a default tally, and so does a negative index, which turns
// into a huge one when cast.
template <class T>
const T& at(const std::vector<T>& table, int index) {
    static const T none{};
    return std::size_t(index) < table.size() ? table[std::size_t(index)] : none;
}

}  // namespace

// Stamps the places whose tally differs from the one before. after is at least as long as before,
// because the callers reset their table at its old size and slot only lets it grow.
template <class T>
void ProjectCardFigureTable::markChanged(const std::vector<T>& before,
                                         const std::vector<T>& after) {
    // Places seen for the first time start as changed now. The other collections' marks stay as
    // they were, as all four share this one list.
    if (m_changedAt.size() < after.size()) m_changedAt.resize(after.size(), m_generation);
    const T none{};
    for (std::size_t i = 0; i < after.size(); ++i) {
        // A place that before did not reach is compared with an empty tally. If project 4 had 2
        // tasks and still has the same 2, its mark stays and its card need not be looked at again.
        if (!((i < before.size() ? before[i] : none) == after[i])) m_changedAt[i] = m_generation;
    }
}

// Indices are dense, 0, 1, 2 and so on, in the order uuids are first met, and none is given back
// when a project is deleted. A record naming an unknown project gets a place too.
int ProjectCardFigureTable::indexOf(const QString& projectUuid) {
    const auto it = m_index.constFind(projectUuid);
    if (it != m_index.cend()) return *it;
    const int index = int(m_index.size());
    m_index.insert(projectUuid, index);
    return index;
}

void ProjectCardFigureTable::countTasks(const std::vector<TaskItem>& tasks) {
    // Goes up before the marks are set: a card checked at generation 7 is stale only if its mark
    // is above 7, so marking with the old number would hide the change.
    ++m_generation;
    const auto before = m_tasks;
    // Zeroed at the same size, not emptied, so that a project which lost its last task still has a
    // place to compare and is marked changed.
    m_tasks.assign(m_tasks.size(), {});
    for (const TaskItem& t : tasks) {
        if (t.projectUuid) slot(m_tasks, indexOf(*t.projectUuid)).add(t);
    }
    markChanged(before, m_tasks);
}

// Sums all payments by project and notes for each whether it falls in month. The month is part of
// the result, so rebuild calls this again when the month turns, even with the same payments.
void ProjectCardFigureTable::sumPayments(const std::vector<PaymentRecord>& payments,
                                         const DateRange& month) {
    ++m_generation;
    const auto before = m_payments;
    m_payments.assign(m_payments.size(), {});
    const LocalDaySpan inMonth(month);
    // Each payment's project is found once by its uuid and then, while the
    // payment at that place names the same text, by place.
    m_paymentIndex.resize(payments.size(), {QString(), -1});
    for (std::size_t i = 0; i < payments.size(); ++i) {
        const PaymentRecord& p = payments[i];
        const QString *project = PaymentAttribution::ownProjectOf(p);
        // A payment without a project of its own counts for no card. What is remembered at its
        // place is left alone and is compared again before any later use.
        if (!project) continue;
        // Deleting the first payment moves the rest up one place, so the texts no longer match and
        // are looked up again. Equal text held in another buffer also costs just a lookup, since
        // indexOf returns the same number for it.
        auto& [named, index] = m_paymentIndex[i];
        // The text kept here cannot change, so the same data is the same uuid.
        if (index < 0 || named.constData() != project->constData() ||
            named.size() != project->size()) {
            named = *project;
            index = indexOf(*project);
        }
        slot(m_payments, index).add(p, inMonth.contains(p.date));
    }
    markChanged(before, m_payments);
}

void ProjectCardFigureTable::sumTime(const std::vector<TimeEntry>& entries) {
    ++m_generation;
    const auto before = m_time;
    m_time.assign(m_time.size(), {});
    for (const TimeEntry& e : entries) slot(m_time, indexOf(e.projectUuid)).add(e);
    markChanged(before, m_time);
}

void ProjectCardFigureTable::sumChanges(const std::vector<ScopeChange>& changes) {
    ++m_generation;
    const auto before = m_changes;
    m_changes.assign(m_changes.size(), {});
    for (const ScopeChange& c : changes) slot(m_changes, indexOf(c.projectUuid)).add(c);
    markChanged(before, m_changes);
}

// Joins the four tallies of one place with the project itself. A project without any records gets
// default tallies through at and still has figures.
ProjectFigures ProjectCardFigureTable::of(int index, const Project& project) const {
    return ProjectTally{at(m_tasks, index), at(m_payments, index), at(m_time, index),
                        at(m_changes, index)}
        .figuresOf(project);
}

std::optional<qint64> projectDaysLeft(const Project& project, const QDate& today) {
    if (!isOpenStatus(project.status) || !project.dueDate || !project.dueDate->isValid())
        return std::nullopt;
    // Both ends are whole local dates, so the hour does not count: due at 23:00 today is 0, due
    // two days ago is -2. A due time of 22:00 UTC on 3 March is already 4 March in a zone at
    // +03:30.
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
    // The order, the filter data and the cached texts all come from the projects, so they must be
    // sorted again before the rows are made.
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_sortedDirty = true;
        rebuild(false);
    });
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        m_sortedDirty = true;
        // Emptied before the signal, because a reader that asks for the options on the signal
        // would otherwise get the old list back. The sort is marked dirty too, as client names are
        // part of the search text and the card.
        m_clientOptions.clear();
        emit optionsChanged();
        rebuild(false);
    });
    // Tasks touch neither the order nor the search text, so the sorted list stands and only the
    // figures are counted again. The same goes for payments, time and scope changes below.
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
    // rebuild itself notices the new language and empties the cache; here only the options have to
    // be dropped.
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        m_clientOptions.clear();
        emit optionsChanged();
        rebuild(false);
    });
    // Payments are left out here because the month is not known yet. The first rebuild finds no
    // day set, works out the month and sums them before it makes any card.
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
    // An unknown name ends up as no filter, just like an empty one, but is logged so that the
    // wider list can be explained.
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
    // An invalid value, a null one and an empty text all mean every client, so they compare equal
    // below and switching between them rebuilds nothing.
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
    // Clamped before the comparison: asking for 5 while 2 are shown changes nothing and sends no
    // signal.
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
    // The colours are stored inside the card maps. Without this the cards would be kept, since
    // their figures did not change, and would go on showing the old colour.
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
    // Empty stands for not made yet. The handlers for clients and language empty the list, and the
    // next read fills it again.
    if (!m_clientOptions.isEmpty()) return m_clientOptions;
    PickerOptions out;
    out.none(Localization::text("reports.all_clients"));
    for (const Client& c : clientsRepoProvider().items()) out.add(c.uuid, c.name, c.company);
    // Made once per change of the clients or the language.
    m_clientOptions = out.list();
    return m_clientOptions;
}

void ProjectsPresenter::clearFilters() {
    // Noted before clearing, so that only the filters that were set send a signal. All three are
    // cleared before the first signal, so a listener sees none of them half done, and one rebuild
    // serves all.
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
    QStringList out;
    out.reserve(qsizetype(m_listed.size()));
    for (const std::size_t at : m_listed) out.append(m_sorted[at]->project.uuid);
    return out;
}

void ProjectsPresenter::dropCards() {
    // Both steps are needed: the new epoch makes appendPart look at each row again, and the
    // cleared flag makes cardOf build the card again. Cards are remade only as they are listed, so
    // hidden ones cost nothing here.
    ++m_cardEpoch;
    for (auto& entry : m_cache) entry.second.cardReady = false;
}

// Returns the entry kept for this project, or makes it anew when the project, its client's name or
// company, or having a client at all has changed. noDue is the sort time for a project without a
// valid due date.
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
    // The status label is text in the current language, which is why rebuild empties the whole
    // cache when the language changes.
    c.haystack = SearchQuery::haystack({project.title, project.description, project.scope,
                                        projectStatusLabel(project.status), name, company});
    // Local-time conversions are dear: each due date is converted once.
    c.dueMs = project.dueDate && project.dueDate->isValid() ? project.dueDate->toMSecsSinceEpoch()
                                                            : noDue;
    c.open = isOpenStatus(project.status);
    c.figureIndex = m_figures.indexOf(project.uuid);
    if (it != m_cache.end()) {
        // Overwritten in place, so the entry keeps its address and sortAll still finds the row
        // made for it. The fresh entry has no ready card, so the next cardOf gives it a new
        // version and the row is made again.
        it->second = std::move(c);
        return it->second;
    }
    return m_cache.emplace(project.uuid, std::move(c)).first->second;
}

const QVariantMap& ProjectsPresenter::cardOf(Cached& cached) {
    // The project's figures unchanged since the card was checked: they stand.
    if (cached.cardReady && m_figures.changedAt(cached.figureIndex) <= cached.figuresGeneration)
        return cached.card;
    // Taken even if the figures turn out equal, so the next call can return early instead of
    // adding them up again.
    cached.figuresGeneration = m_figures.generation();
    const ProjectFigures figures = m_figures.of(cached.figureIndex, cached.project);
    if (!cached.cardReady || figures != cached.figures) {
        cached.figures = figures;
        cached.card = cardValues(cached);
        // A new number only when the values may differ. Rows compare this number, so equal figures
        // leave both the card and its row as they are. Numbers start at 1, which leaves 0 for no
        // card.
        cached.cardVersion = ++m_cardVersions;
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
    // Finished projects and those without a due date give no days, so the text stays empty and the
    // days span is left out.
    if (const auto days = projectDaysLeft(p, m_today)) {
        if (*days < 0) {
            daysText = Localization::counted("projects.days_overdue", -*days);
            daysColor = m_errorColor;
        } else {
            daysText = Localization::counted("projects.days_left", *days);
            // 0 to 3 days left take the warning colour, 4 and more the faded one.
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
    // With neither a target nor money received, all three texts stay empty. With money but no
    // target, the line ends after the received amount, without the "of" part.
    if (target > 0 || received > 0) {
        receivedText = Formats::money(received);
        // The line carries markup for the bold amount, so every text put into it is escaped;
        // receivedText and targetText themselves stay plain.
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

// Appends the rows for the places in part, taking kept rows where they still stand. tag is 1 for
// main and 2 for finished; it marks the section a single row was made for and picks the pair
// tables.
void ProjectsPresenter::appendPart(QList<Row>& rows, const std::vector<std::size_t>& part,
                                   quint8 tag, const QString& section) {
    if (m_columns == 1) {
        for (const std::size_t at : part) {
            LineMade& made = m_lineMade[at];
            // Asks the cheap questions first, without touching the cache entry. A finished project
            // shown under its own header has section 2; once a filter puts it in the main part,
            // tag 1 no longer matches and the row is made with the other section.
            if (made.epoch != m_cardEpoch || made.section != tag ||
                m_figures.changedAt(m_sieve[at].figureIndex) > made.checkedAt) {
                Cached& c = *m_sorted[at];
                cardOf(c);
                // The card was checked, but if its version is the same the row stands and only the
                // two stamps below move on.
                if (made.section != tag || made.cardVersion != c.cardVersion) {
                    // A key of its own, made just before its values: every
                    // rebuild and reset touches both for their reference
                    // counts, and made in list order they lie in one run
                    // instead of at uuid texts allocated as projects were read.
                    QString key(c.project.uuid.constData(), c.project.uuid.size());
                    m_lines[at] =
                        Row{std::move(key),
                            {kCard, section, c.card, blankCard(), false, QString(), false}};
                    made.section = tag;
                    made.cardVersion = c.cardVersion;
                }
                made.epoch = m_cardEpoch;
                made.checkedAt = m_figures.generation();
            }
            rows.append(m_lines[at]);
        }
        return;
    }
    // Pairs are keyed by place: a card that moves changes the pairs between.
    auto& pairs = m_pairs[tag - 1];
    auto& pairMade = m_pairMade[tag - 1];
    // 5 projects need (5 + 1) / 2 = 3 pairs. The tables only grow here; pairs left over from a
    // longer part stay unused, as the loop runs over part alone.
    if (pairs.size() < (part.size() + 1) / 2) {
        pairs.resize((part.size() + 1) / 2);
        pairMade.resize(pairs.size());
    }
    for (std::size_t i = 0; i < part.size(); i += 2) {
        const bool hasSecond = i + 1 < part.size();
        // The same mark as an unset PairMade has, so an odd last card compares as a pair with an
        // empty half. first is a real place, so an unset entry is certain to be made.
        const std::size_t secondAt = hasSecond ? part[i + 1] : SIZE_MAX;
        PairMade& made = pairMade[i / 2];
        // A pair is as fresh as the later change of its two halves: marks of 4 and 9 give 9, and a
        // pair checked at 6 is looked at again.
        const quint64 changedAt =
            std::max(m_figures.changedAt(m_sieve[part[i]].figureIndex),
                     hasSecond ? m_figures.changedAt(m_sieve[secondAt].figureIndex) : 0);
        if (made.epoch != m_cardEpoch || made.first != part[i] || made.second != secondAt ||
            changedAt > made.checkedAt) {
            Cached& first = *m_sorted[part[i]];
            cardOf(first);
            Cached *second = hasSecond ? m_sorted[secondAt] : nullptr;
            if (second) cardOf(*second);
            // Made cards have versions from 1 up, so 0 stands for no second card.
            const quint32 secondVersion = second ? second->cardVersion : 0;
            if (made.first != part[i] || made.second != secondAt ||
                made.firstVersion != first.cardVersion || made.secondVersion != secondVersion) {
                pairs[i / 2] = Row{section + u':' + QString::number(i / 2),
                                   {kCard, section, first.card, second ? second->card : blankCard(),
                                    hasSecond, QString(), false}};
                made.first = part[i];
                made.second = secondAt;
                made.firstVersion = first.cardVersion;
                made.secondVersion = secondVersion;
            }
            made.epoch = m_cardEpoch;
            made.checkedAt = m_figures.generation();
        }
        rows.append(pairs[i / 2]);
    }
}

// Remakes everything indexed by place in m_sorted: the order, the kept rows, the filter data and
// the search texts. Places noted earlier lose their meaning here, so rebuild must make its lists
// of places afterwards.
void ProjectsPresenter::sortAll(qint64 noDue) {
    const auto& clients = clientsRepoProvider().items();
    QHash<QString, const Client *> clientByUuid;
    clientByUuid.reserve(qsizetype(clients.size()));
    for (const Client& c : clients) {
        // The first client with a given uuid wins; a plain insert would let a later one replace
        // it.
        if (!clientByUuid.contains(c.uuid)) clientByUuid.insert(c.uuid, &c);
    }
    const auto& projects = projectsRepoProvider().items();
    // Rows made before are kept by their cache entry and checked against
    // its card once before they are shown again.
    QHash<const Cached *, std::size_t> before;
    before.reserve(qsizetype(m_sorted.size()));
    for (std::size_t i = 0; i < m_sorted.size(); ++i) before.insert(m_sorted[i], i);
    m_sorted.clear();
    m_sorted.reserve(projects.size());
    for (const Project& p : projects) {
        // A client uuid that matches no client gives null, and the card then shows no client.
        const Client *client = p.clientUuid ? clientByUuid.value(*p.clientUuid) : nullptr;
        m_sorted.push_back(&cachedOf(p, client, noDue));
    }
    // Deleted projects leave the cache.
    if (m_cache.size() > projects.size()) {
        // An entry erased here may be made again at its address.
        before.clear();
        // Every current project has its entry by now, so a larger cache holds deleted ones. This
        // also finds one project deleted and another added together: 10 entries become 11 over 10
        // projects.
        QSet<QString> present;
        present.reserve(qsizetype(projects.size()));
        for (const Project& p : projects) present.insert(p.uuid);
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = present.contains(it->first) ? std::next(it) : m_cache.erase(it);
    }
    // The order the list promises is openness, then due date; the uuid only
    // keeps equal keys from swapping between rebuilds.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Cached *a, const Cached *b) {
        // Open projects come first, whatever their dates: an open one due next year stands above a
        // finished one due last week.
        if (a->open != b->open) return a->open;
        if (a->dueMs != b->dueMs) return a->dueMs < b->dueMs;
        return a->project.uuid < b->project.uuid;
    });
    std::vector<Row> lines(m_sorted.size());
    std::vector<LineMade> made(m_sorted.size());
    for (std::size_t i = 0; i < m_sorted.size() && !before.isEmpty(); ++i) {
        const auto it = before.constFind(m_sorted[i]);
        if (it == before.cend() || *it >= m_lines.size()) continue;
        // Rows follow their project to its new place instead of being made again. Old rows that
        // nobody takes go away with the old table.
        lines[i] = std::move(m_lines[*it]);
        made[i] = m_lineMade[*it];
        // The card epoch starts at 1 and goes up, so 0 matches none and sends the row through
        // cardOf once. If the version is still the same, the moved row is kept.
        made[i].epoch = 0;
    }
    m_lines = std::move(lines);
    m_lineMade = std::move(made);
    // Pairs name their cards by place, which the order just set anew.
    for (auto& pairMade : m_pairMade) std::fill(pairMade.begin(), pairMade.end(), PairMade{});
    m_sieve.clear();
    m_sieve.reserve(m_sorted.size());
    m_texts.clear();
    m_clientKeys.clear();
    for (const Cached *c : m_sorted) {
        Sieve sieve;
        sieve.status = c->project.status;
        sieve.open = c->open;
        sieve.figureIndex = c->figureIndex;
        if (c->project.clientUuid) {
            const auto key = m_clientKeys.constFind(*c->project.clientUuid);
            // Clients are numbered 0, 1, 2 as they are first met in list order, so the client
            // filter compares numbers instead of uuid texts.
            sieve.client = key != m_clientKeys.cend() ? *key : int(m_clientKeys.size());
            if (key == m_clientKeys.cend())
                m_clientKeys.insert(*c->project.clientUuid, sieve.client);
        }
        // An offset and not a pointer, since the shared text may move in memory as it grows. Texts
        // of 40 and 25 units start at 0 and 40, and the next one at 65.
        sieve.textAt = qsizetype(m_texts.size());
        sieve.textLength = c->haystack.size();
        m_texts.insert(m_texts.end(), c->haystack.utf16(),
                       c->haystack.utf16() + c->haystack.size());
        m_sieve.push_back(sieve);
    }
}

// Brings the rows in line with the current data and filters. The order matters: day, month and
// language decide which figures, cards and cache entries stand, so they come before the sort, and
// the sort before any place is read. reset replaces the list; otherwise it is updated row by row.
void ProjectsPresenter::rebuild(bool reset) {
    const QDate today = DeviceClock::now().date();
    // A new day is noticed here, at the next rebuild, whatever caused it.
    if (today != m_today || !m_month.start.isValid()) {
        m_today = today;
        const DateRange month = DateRanges::thisMonth(today);
        // Most new days stay in the same month, and then the payment sums stand. The cards are
        // dropped either way, since their days left count from today.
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
        // Cleared together with the cache, as it points into it. Being empty, it also gives
        // sortAll no old rows to carry over, so all are made in the new language.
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
        // Projects without a due date sort as if due at the start of 2100, behind those due
        // earlier.
        sortAll(DateRanges::startOfDay(QDate(2100, 1, 1)).toMSecsSinceEpoch());
        m_sortedDirty = false;
    }

    const SearchQuery search(m_query);
    const bool active = m_statusFilter || m_clientFilter || !search.isEmpty();
    std::vector<std::size_t> main;
    std::vector<std::size_t> finished;
    main.reserve(m_sorted.size());
    // A client no project names matches none.
    const int clientKey = m_clientFilter ? m_clientKeys.value(*m_clientFilter, -2) : -1;
    const char16_t *texts = m_texts.data();
    for (std::size_t i = 0; i < m_sorted.size(); ++i) {
        const Sieve& sieve = m_sieve[i];
        if (m_statusFilter && sieve.status != *m_statusFilter) continue;
        // A project without a client holds -1, so a client that no project names is looked up as
        // -2 and cannot match those.
        if (m_clientFilter && sieve.client != clientKey) continue;
        if (!search.isEmpty() &&
            !search.matchesNormalized(QStringView(texts + sieve.textAt, sieve.textLength)))
            continue;
        // With a filter on, finished projects join the main part and there is no header, so a
        // match is not hidden in a folded section.
        if (active || sieve.open) {
            main.push_back(i);
        } else {
            finished.push_back(i);
        }
    }
    const bool showFinishedCards = !active && m_showFinished;
    QList<Row> rows;
    rows.reserve(qsizetype(main.size() + finished.size() + 1));
    appendPart(rows, main, 1, kMain);
    // The header with its count shows even when the section is folded, as it is what tells that
    // finished projects exist.
    if (!finished.empty()) {
        const QString headerText = Localization::text("projects.finished_section") +
                                   QStringLiteral(" (") +
                                   Formats::number(qsizetype(finished.size())) + u')';
        rows.append(
            Row{kHeaderKey,
                {kHeader, kFinished, blankCard(), blankCard(), false, headerText, m_showFinished}});
        if (showFinishedCards) appendPart(rows, finished, 2, kFinished);
    }

    // Holds just the projects that have a card, in the order shown; a folded finished section is
    // left out.
    m_listed = main;
    if (showFinishedCards) m_listed.insert(m_listed.end(), finished.cbegin(), finished.cend());

    if (reset) {
        RowListModel::reset(std::move(rows));
    } else {
        update(std::move(rows));
    }

    // Finished projects alone still count as a list, even when folded, because their header is a
    // row. Empty is left for no project at all without a filter.
    const Body body = !main.empty() || !finished.empty() ? Body::List
                      : active                           ? Body::NoMatch
                                                         : Body::Empty;
    const int finishedCount = int(finished.size());
    // Three values share one signal, sent once and only after the rows are in place, so a listener
    // finds the list and the values in step.
    if (body != m_body || active != m_filterActive || finishedCount != m_finishedCount) {
        m_body = body;
        m_filterActive = active;
        m_finishedCount = finishedCount;
        emit bodyChanged();
    }
}

#include "moc_projects_presenter.cpp"
