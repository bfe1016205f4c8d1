/*
 * Builds the tasks screen from the task list: search, then filter, then the grouping of the chosen
 * view, whose rows go to the list models as ready lines. rebuild runs this path, started again by
 * the repositories, the filter, the view choice, the language, the query and the primary colour.
 * What is costly per task (project, sort keys, search text, model lines) is kept in arrays
 * parallel to the list, and carryRows brings these over when the list is replaced. Search texts
 * not yet made are prepared in slices by work posted after a rebuild.
 */
#include "features/tasks/tasks_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/labels/task_labels.h"
#include "core/repos/repos.h"
#include "core/screens/ahead_work.h"
#include "core/screens/screen_call.h"
#include "core/shared/task_status_change.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/search_query.h"
#include "features/tasks/task_exporter.h"
#include "features/tasks/task_filter_controller.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

// countText is read from the model, so each change of its count must be passed on as a change of
// the column's texts.
TaskBoardColumn::TaskBoardColumn(TaskStatus status, QObject *parent)
    : QObject(parent), m_status(status) {
    connect(&m_model, &TaskRowModel::countChanged, this, &TaskBoardColumn::textsChanged);
}

QString TaskBoardColumn::label() const {
    return taskStatusLabel(m_status);
}

QColor TaskBoardColumn::color() const {
    return taskStatusColor(m_status);
}

QString TaskBoardColumn::countText() const {
    return Formats::number(m_model.count());
}

// The columns are made before the first rebuild, which fills them by status index. A new filter,
// view or query passes true and resets the models, as the rows are another selection; changed
// records, language or colour pass false, so the rows on screen are updated in place.
TasksScreenPresenter::TasksScreenPresenter(QObject *parent) : ScreenReporter(parent) {
    for (TaskStatus status : enumValues<TaskStatus>())
        m_columns[std::size_t(status)] = new TaskBoardColumn(status, this);

    auto& tasks = tasksRepoProvider();
    connect(&tasks, &RecordRepoModel::itemsChanged, this, [this] { rebuild(false); });
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            [this] { rebuild(false); });
    connect(&taskFilterProvider(), &TaskFilterController::filterChanged, this,
            [this] { rebuild(true); });
    connect(&tasksViewProvider(), &TasksViewController::viewChanged, this, [this] {
        emit viewChanged();
        rebuild(true);
    });
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        for (TaskBoardColumn *column : m_columns) column->refreshTexts();
        rebuild(false);
    });
    rebuild(true);
}

TasksScreenPresenter::~TasksScreenPresenter() = default;

void TasksScreenPresenter::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    rebuild(true);
}

// Only asks the view controller for the change; the rebuild comes back through its viewChanged
// signal. A number outside the enum is dropped before the cast.
void TasksScreenPresenter::setView(int view) {
    if (view < 0 || view > int(TasksView::All)) return;
    tasksViewProvider().setView(TasksView(view));
}

QVariantList TasksScreenPresenter::columns() const {
    QVariantList out;
    for (TaskBoardColumn *column : m_columns) out.append(QVariant::fromValue(column));
    return out;
}

QVariantList TasksScreenPresenter::counters() const {
    QVariantList out;
    for (const TaskCounter& counter : m_counters) {
        out.append(QVariantMap{{QStringLiteral("label"), counter.label},
                               {QStringLiteral("text"),
                                counter.label + Formats::colon() + Formats::number(counter.count)},
                               {QStringLiteral("color"), counter.color}});
    }
    return out;
}

// The colour ends up in the overdue counter, which taskCounters makes, so a rebuild is what brings
// it there.
void TasksScreenPresenter::setPrimary(const QColor& color) {
    if (color == m_primary) return;
    m_primary = color;
    rebuild(false);
}

void TasksScreenPresenter::setExportChoice(int choice) {
    if (choice == m_exportChoice) return;
    m_exportChoice = choice;
    emit exportChoiceChanged();
}

// Whole copies, because m_listed points into the current task list and the next rebuild may
// replace that list.
std::vector<TaskItem> TasksScreenPresenter::listedTasks() const {
    std::vector<TaskItem> out;
    out.reserve(m_listed.size());
    for (const TaskItem *task : m_listed) out.push_back(*task);
    return out;
}

void TasksScreenPresenter::clearFilter() {
    taskFilterProvider().clear();
}

// The format is checked before it is cast, and a choice outside the enum is clamped to its nearest
// end. An outcome without a key is reported to nobody; otherwise failed decides which of the two
// signals carries the key.
void TasksScreenPresenter::exportListed(int format) {
    if (format != int(ExportFormat::Pdf) && format != int(ExportFormat::Csv)) return;
    const int choice = std::clamp(m_exportChoice, 0, int(DoneChoice::done));
    ScreenCall::start(this, exportTasks(listedTasks(), DoneChoice(choice), ExportFormat(format)),
                      "tasks export", [this](const TaskExportOutcome& outcome) {
                          if (!outcome.key) return;
                          const QString key = QString::fromLatin1(outcome.key);
                          if (outcome.failed)
                              emit failed(key);
                          else
                              emit done(key);
                      });
}

QStringList TasksScreenPresenter::exportChoiceLabels() {
    QStringList labels;
    for (const DoneChoice choice : {DoneChoice::all, DoneChoice::open, DoneChoice::done})
        labels.append(doneChoiceLabel(choice));
    return labels;
}

// The columns are not touched here: the card changes column when the task repository signals
// itemsChanged and rebuild sorts the tasks anew.
void TasksScreenPresenter::dropTask(const QString& uuid, int status) {
    ScreenCall::start(
        this, [uuid, status] { return setTaskStatusOf(uuid, status); },
        failingWithToast("moving a task"));
}

int TasksScreenPresenter::columnStatus(int index) const {
    if (index < 0 || index >= int(m_columns.size())) return -1;
    return m_columns[std::size_t(index)]->status();
}

// NaN stands for "stay where you are". It is not equal even to itself, so a caller has to test for
// it with isNaN and not by comparison.
qreal TasksScreenPresenter::autoScrollX(qreal x, qreal width, qreal contentX, qreal originX,
                                        qreal contentWidth) {
    const auto next = autoScrollContentX(x, width, contentX, originX, contentWidth);
    return next ? *next : std::numeric_limits<qreal>::quiet_NaN();
}

// The status and priority labels are in the current language, so this text holds for one language
// only; keepSearchLanguage drops the texts when it changes.
QString TasksScreenPresenter::haystackOf(const TaskItem& task, const QString& projectTitle) {
    QStringList fields{task.title, task.note, projectTitle, taskStatusLabel(task.status),
                       taskPriorityLabel(task.priority)};
    for (const ChecklistItem& item : task.checklist) fields.append(item.text);
    return SearchQuery::haystack(fields);
}

TasksScreenPresenter::DateKeys TasksScreenPresenter::keysOf(const TaskItem& task, qint64 noDue) {
    // Local-time conversions are dear; a row keeps its task's while it stands.
    DateKeys keys;
    keys.dueMs = task.dueAt ? task.dueAt->toMSecsSinceEpoch() : noDue;
    keys.finishMs = (task.doneAt ? *task.doneAt : task.createdAt).toMSecsSinceEpoch();
    // The date a period is tested on: due, else done, else created. A task due on the 10th and
    // done on the 8th is dated the 10th.
    const QDateTime& date = task.dueAt ? *task.dueAt : task.doneAt ? *task.doneAt : task.createdAt;
    // An unreadable date is in no period.
    keys.dateMs = !date.isValid() ? std::numeric_limits<qint64>::min()
                  : task.dueAt    ? keys.dueMs
                                  : keys.finishMs;
    return keys;
}

void TasksScreenPresenter::setBody(Body body) {
    if (body == m_body) return;
    m_body = body;
    emit bodyChanged();
}

// noDue also serves as a stamp of the time zone, being a local midnight: when it differs from the
// last one, the cached local times no longer hold. The keys are made on first use, so tasks that
// the filter turns away cost no conversion. The reference points into m_rowKeys and must not be
// kept past a change of that array.
const TasksScreenPresenter::RowKeys& TasksScreenPresenter::keyedRow(std::size_t row, qint64 noDue) {
    if (noDue != m_keysNoDue) {
        // Another zone: every row's keys are made again.
        for (RowKeys& keys : m_rowKeys) keys.has = false;
        m_keysNoDue = noDue;
    }
    RowKeys& keys = m_rowKeys[row];
    if (!keys.has) {
        const TaskItem& task = (*m_list)[row];
        const DateKeys dates = keysOf(task, noDue);
        keys.dueMs = dates.dueMs;
        keys.finishMs = dates.finishMs;
        keys.dateMs = dates.dateMs;
        keys.status = task.status;
        keys.hasDue = task.dueAt.has_value();
        keys.hasDone = task.doneAt.has_value();
        keys.rank = 3 - int(task.priority);
        keys.has = true;
    }
    return keys;
}

// The index holds pointers into projects, so it must not outlive that vector. Of projects sharing
// a uuid the first is taken.
TasksScreenPresenter::ProjectIndex TasksScreenPresenter::projectIndex(
    const std::vector<Project>& projects) {
    ProjectIndex byUuid;
    byUuid.reserve(qsizetype(projects.size()));
    for (const Project& project : projects) {
        if (!byUuid.contains(project.uuid)) byUuid.insert(project.uuid, &project);
    }
    return byUuid;
}

// hasProject tells "looked up, none found" from "not looked up yet", so a task without a project
// is not searched for again. The pointer leads into *m_projects, which is why rebuild clears the
// flag when that list changes.
const Project *TasksScreenPresenter::projectOf(std::size_t row, const ProjectIndex& projects) {
    RowMemo& memo = m_rows[row];
    if (!memo.hasProject) {
        const TaskItem& task = (*m_list)[row];
        memo.project = task.projectUuid ? projects.value(*task.projectUuid) : nullptr;
        memo.hasProject = true;
    }
    return memo.project;
}

// Appends the row's text to the arena unless the kept one still fits. If a text of 40 units at
// offset 100 becomes one of 45 while the arena holds 500, the span turns into {500, 45} and
// m_arenaLive grows by 5; the old 40 units stay behind unused. Spans hold offsets, not pointers,
// because the arena may move when it grows.
void TasksScreenPresenter::rowHaystack(std::size_t row, const ProjectIndex& projects) {
    static const QString noTitle;
    const Project *project = projectOf(row, projects);
    const QString& title = project ? project->title : noTitle;
    RowMemo& memo = m_rows[row];
    // Comparing the title keeps the text when the project list was replaced but this task's
    // project was not renamed.
    if (!memo.hasHaystack || memo.projectTitle != title) {
        const QString haystack = haystackOf((*m_list)[row], title);
        HaySpan& span = m_haySpans[row];
        m_arenaLive -= span.length;
        span = {qsizetype(m_arena.size()), haystack.size()};
        m_arena.insert(m_arena.end(), haystack.utf16(), haystack.utf16() + haystack.size());
        m_arenaLive += span.length;
        memo.projectTitle = title;
        memo.hasHaystack = true;
    }
}

void TasksScreenPresenter::compactArena() {
    // Texts made again leave their old copies behind; once those are most
    // of it, the texts are laid out afresh in list order.
    if (m_arena.size() <= std::size_t(2 * m_arenaLive + 4096)) return;
    std::vector<char16_t> arena;
    arena.reserve(std::size_t(m_arenaLive));
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        HaySpan& span = m_haySpans[row];
        if (!m_rows[row].hasHaystack) {
            span = {};
            continue;
        }
        const auto from = m_arena.cbegin() + span.offset;
        span.offset = qsizetype(arena.size());
        arena.insert(arena.end(), from, from + span.length);
    }
    m_arena = std::move(arena);
    m_arenaLive = qsizetype(m_arena.size());
}

// Must run before kept texts are used or added to. Flags, spans, arena and live count are cleared
// together, since a span left over would point into an emptied arena.
void TasksScreenPresenter::keepSearchLanguage() {
    const QString language = localizationProvider().language();
    if (language == m_searchLanguage) return;
    for (RowMemo& memo : m_rows) memo.hasHaystack = false;
    std::fill(m_haySpans.begin(), m_haySpans.end(), HaySpan{});
    m_arena.clear();
    m_arenaLive = 0;
    m_searchLanguage = language;
    m_prepared = 0;
}

// Makes missing search texts until the deadline and returns true while rows remain. The clock is
// asked only after a text was really made, so rows that have theirs are passed quickly, and a call
// with rows left moves on by at least one even if its time is already up.
bool TasksScreenPresenter::prepareSearch(const QDeadlineTimer& deadline) {
    if (!m_list || !m_projects) return false;
    keepSearchLanguage();
    const ProjectIndex projects = projectIndex(*m_projects);
    while (m_prepared < m_rows.size()) {
        const bool made = !m_rows[m_prepared].hasHaystack;
        rowHaystack(m_prepared++, projects);
        if (made && deadline.hasExpired()) break;
    }
    return m_prepared < m_rows.size();
}

// A changed language makes this false although m_prepared is at the end, because the texts then
// belong to the old language.
bool TasksScreenPresenter::searchPrepared() const {
    if (!m_list) return true;
    return m_prepared >= m_list->size() && m_searchLanguage == localizationProvider().language();
}

void TasksScreenPresenter::rebuild(bool reset) {
    auto list = tasksRepoProvider().list();
    // Another list: a row whose task stands as it was keeps its memo, the
    // others are found again through the caches by uuid.
    if (list != m_list) {
        // carryRows compares the old tasks with the new, so it runs while m_list is still the old
        // list. On the first build there is nothing to carry and the arrays are just sized: entry
        // n of each belongs to task n.
        if (m_list) {
            carryRows(*m_list, *list);
        } else {
            m_rows.assign(list->size(), RowMemo{});
            m_rowKeys.assign(list->size(), RowKeys{});
            for (std::size_t view = 0; view < kLineViews; ++view) {
                m_lines[view].assign(list->size(), RowListModel::Row{});
                m_lineTags[view].assign(list->size(), quint8(Section::none));
            }
            m_haySpans.assign(list->size(), HaySpan{});
        }
        m_prepared = 0;
    }
    m_list = std::move(list);
    auto projectList = projectsRepoProvider().list();
    if (projectList != m_projects) {
        // The project pointers lead into the list about to be let go. The search texts stay for
        // now, as rowHaystack makes again those whose project title differs.
        for (RowMemo& memo : m_rows) memo.hasProject = false;
        m_projects = std::move(projectList);
        // A renamed project changes its tasks' search texts.
        m_prepared = 0;
    }
    const auto& tasks = *m_list;
    const ProjectIndex projectByUuid = projectIndex(*m_projects);
    // Section titles are in the language: lines made in another are made again.
    if (const QString language = localizationProvider().language(); language != m_lineLanguage) {
        // Clearing the tags is enough: appendRows makes a line anew when its tag does not match.
        for (auto& tags : m_lineTags) std::fill(tags.begin(), tags.end(), quint8(Section::none));
        m_lineLanguage = language;
    }

    // 1. search
    const SearchQuery search(m_query);
    std::vector<const TaskItem *> searched;
    searched.reserve(tasks.size());
    if (search.isEmpty()) {
        for (const TaskItem& task : tasks) searched.push_back(&task);
    } else {
        keepSearchLanguage();
        // Rows below m_prepared have their texts made for this list, its
        // projects and the language; the rest are made now.
        for (std::size_t row = m_prepared; row < tasks.size(); ++row)
            rowHaystack(row, projectByUuid);
        m_prepared = m_rows.size();
        // Must come before the pointer into the arena is taken below, as it may put another buffer
        // in the arena's place.
        compactArena();
        // The texts lie one after another in list order: the search reads
        // them as one run of memory.
        const char16_t *texts = m_arena.data();
        for (std::size_t row = 0; row < tasks.size(); ++row) {
            const HaySpan span = m_haySpans[row];
            if (search.matchesNormalized(QStringView(texts + span.offset, span.length)))
                searched.push_back(&tasks[row]);
        }
    }

    // 2. filter, with its range worked out once
    const TaskFilter& filter = taskFilterProvider().filter();
    const auto range = filter.range();
    const ClientOfProject clientOf = [&projectByUuid](const QString& uuid) {
        const Project *project = projectByUuid.value(uuid);
        return project ? project->clientUuid : std::nullopt;
    };
    // Plain bounds rather than an optional pair: the compiler cannot see an
    // optional's value is set where it is read, and warns.
    const bool inRangeOnly = range.has_value();
    const qint64 rangeStartMs = range ? range->start.toMSecsSinceEpoch() : 0;
    const qint64 rangeEndMs = range ? range->end.toMSecsSinceEpoch() : 0;
    m_listed.clear();
    std::vector<TaskRef> refs;
    refs.reserve(searched.size());
    const qint64 noDue = noDueDateMs();
    for (const TaskItem *task : searched) {
        // Project and client here; the period below on the cached times,
        // which is the same start <= date < end test.
        if (!filter.matches(*task, std::nullopt, clientOf)) continue;
        // task points into tasks, so the difference of the two pointers is the row number. This is
        // why searched holds pointers into the list and not copies.
        const RowKeys& keys = keyedRow(std::size_t(task - tasks.data()), noDue);
        // Without a range this test is skipped, so a task with an unreadable date is still listed
        // then.
        if (inRangeOnly && !(keys.dateMs >= rangeStartMs && keys.dateMs < rangeEndMs)) continue;
        m_listed.push_back(task);
        refs.push_back(
            {task, keys.dueMs, keys.finishMs, keys.rank, keys.status, keys.hasDue, keys.hasDone});
    }

    // 3. body and the chosen view; the other views are emptied
    const TasksView view = tasksViewProvider().view();
    const std::vector<TaskRef> none;
    // Emptying a model leaves the lines kept for its view in m_lines, so a return to that view can
    // use them again.
    fillToday(view == TasksView::Today ? refs : none, reset);
    fillAll(view == TasksView::All ? refs : none, reset);
    fillBoard(view == TasksView::Board ? refs : none, reset);

    // The first search finds the search texts made.
    if (!searchPrepared()) {
        AheadWork::instance().post(
            this, [this](const QDeadlineTimer& deadline) { return prepareSearch(deadline); });
    }

    // The first step that left nothing decides the message: with 12 tasks, 5 found by the search
    // and none passing the filter, it is NoFilterMatch. Today needs its own test, since tasks done
    // on earlier days pass the filter yet join no group; it reads m_today, so fillToday must have
    // run.
    if (tasks.empty())
        setBody(Body::Empty);
    else if (searched.empty())
        setBody(Body::NoSearchMatch);
    else if (refs.empty() || (view == TasksView::Today && m_today.count() == 0))
        setBody(Body::NoFilterMatch);
    else
        setBody(Body::Content);
}

// Works out in from which old row each new row takes its memo, then clears or moves the entries.
// The arrays must still describe before when this is called. Going from A, B, C to A, C the walk
// matches A, steps over B because the next old row is C, and from becomes {0, 2}.
void TasksScreenPresenter::carryRows(const std::vector<TaskItem>& before,
                                     const std::vector<TaskItem>& after) {
    // The row of before each row of after carries its memo from, if any.
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> from(after.size(), kNone);
    // Saves replace a task where it stands, append one or take one out: the
    // two lists are walked side by side, stepping over one row that went or
    // came; past anything else the rows are found again by uuid.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before.size() && j < after.size() && i < m_rows.size()) {
        if (before[i].uuid == after[j].uuid) {
            // The uuid alone is not enough: an edited task keeps kNone, so its keys, text and
            // lines are made afresh.
            if (before[i] == after[j]) from[j] = i;
            ++i;
            ++j;
        } else if (i + 1 < before.size() && before[i + 1].uuid == after[j].uuid) {
            ++i;
        } else if (j + 1 < after.size() && before[i].uuid == after[j + 1].uuid) {
            ++j;
        } else {
            break;
        }
    }
    // Past a larger change (a sync pass, a list read afresh) the remaining
    // rows are found by uuid; the first of a uuid kept twice is taken.
    if (i < before.size() && j < after.size() && i < m_rows.size()) {
        QHash<QString, std::size_t> rest;
        rest.reserve(qsizetype(before.size() - i));
        // Filled from the back, because insert replaces the value of a key already there: the
        // lowest row of a repeated uuid is written last and stays.
        for (std::size_t k = before.size(); k-- > i;) rest.insert(before[k].uuid, k);
        for (; j < after.size(); ++j) {
            const auto it = rest.constFind(after[j].uuid);
            if (it == rest.cend() || before[*it] != after[j]) continue;
            from[j] = *it;
            // Each old row is given away once, since its memo is moved out below and a second
            // taker would find it emptied.
            rest.erase(it);
        }
    }

    // A task saved where it stands leaves every other row in its place:
    // only the changed rows are cleared, and the memos (a model line per
    // view each) stay where they lie instead of moving into new arrays.
    bool inPlace = after.size() == m_rows.size();
    // Holds when no kept row changes its index. One edited task among 500 gives kNone at its own
    // row and the row's own index elsewhere, so one entry is cleared and 499 stay untouched.
    for (std::size_t to = 0; inPlace && to < after.size(); ++to)
        inPlace = from[to] == kNone || from[to] == to;
    if (inPlace) {
        for (std::size_t to = 0; to < after.size(); ++to) {
            if (from[to] != kNone) continue;
            // Counted off before the span is cleared, while its length is still known. The text
            // itself stays in the arena until compactArena lays it out again.
            if (m_rows[to].hasHaystack) m_arenaLive -= m_haySpans[to].length;
            m_rows[to] = RowMemo{};
            m_rowKeys[to] = RowKeys{};
            m_haySpans[to] = HaySpan{};
            for (std::size_t view = 0; view < kLineViews; ++view) {
                m_lines[view][to] = RowListModel::Row{};
                m_lineTags[view][to] = quint8(Section::none);
            }
        }
        return;
    }

    std::vector<RowMemo> rows(after.size());
    std::vector<RowKeys> keys(after.size());
    std::array<std::vector<RowListModel::Row>, kLineViews> lines;
    std::array<std::vector<quint8>, kLineViews> tags;
    for (std::size_t view = 0; view < kLineViews; ++view) {
        lines[view].resize(after.size());
        tags[view].assign(after.size(), quint8(Section::none));
    }
    std::vector<HaySpan> spans(after.size());
    // Added up anew from the rows carried over, so the texts of removed or edited tasks drop out
    // of the count. The arena is not touched, and the offsets carried over remain right.
    qsizetype live = 0;
    for (std::size_t to = 0; to < after.size(); ++to) {
        const std::size_t at = from[to];
        if (at == kNone) continue;
        if (m_rows[at].hasHaystack) {
            spans[to] = m_haySpans[at];
            live += spans[to].length;
        }
        rows[to] = std::move(m_rows[at]);
        keys[to] = m_rowKeys[at];
        for (std::size_t view = 0; view < kLineViews; ++view) {
            lines[view][to] = std::move(m_lines[view][at]);
            tags[view][to] = m_lineTags[view][at];
        }
    }
    m_rows = std::move(rows);
    m_rowKeys = std::move(keys);
    m_lines = std::move(lines);
    m_lineTags = std::move(tags);
    m_haySpans = std::move(spans);
    m_arenaLive = live;
}

// Relies on the order of the Section values: today's sections come first, then those of the all
// view from open on, then board. Board columns use board plus their index and so land in 2 as
// well.
std::size_t TasksScreenPresenter::lineViewOf(quint8 tag) {
    if (tag >= quint8(Section::board)) return 2;
    return tag >= quint8(Section::open) ? 1 : 0;
}

// Each ref must point into *m_list, as its row number is taken from its address. A line is reused
// while its tag matches, so one tag must stand for one section and title; a new language, which
// changes titles, clears the tags in rebuild. Lines are kept per view, so a task shown as both
// today and open does not lose one line to the other.
void TasksScreenPresenter::appendRows(QList<RowListModel::Row>& rows,
                                      const std::vector<TaskRef>& refs, quint8 tag,
                                      const QString& section, const QString& title) {
    const TaskItem *first = m_list->data();
    const std::size_t view = lineViewOf(tag);
    auto& lines = m_lines[view];
    auto& tags = m_lineTags[view];
    for (const TaskRef& ref : refs) {
        const TaskItem& task = *ref.task;
        if (&ref == refs.data()) {
            // The section's first row carries its header.
            rows.append(TaskRowModel::lineOf({task.uuid, section, title, title, task.title}));
            continue;
        }
        const auto row = std::size_t(&task - first);
        if (tags[row] != tag) {
            lines[row] = TaskRowModel::lineOf({task.uuid, section, title, QString(), task.title});
            tags[row] = tag;
        }
        rows.append(lines[row]);
    }
}

namespace {

void apply(TaskRowModel& model, QList<RowListModel::Row>& rows, bool reset) {
    if (reset)
        model.resetLines(std::move(rows));
    else
        model.updateLines(std::move(rows));
}

}  // namespace

// The order of the calls is the order of the sections on screen. An empty group adds no row and so
// no header; with no refs the grouping is skipped and the model is emptied.
void TasksScreenPresenter::fillToday(const std::vector<TaskRef>& refs, bool reset) {
    QList<RowListModel::Row> rows;
    rows.reserve(qsizetype(refs.size()));
    if (!refs.empty()) {
        const TodayGroups groups = todayGroups(refs, DeviceClock::now());
        appendRows(rows, groups.overdue, quint8(Section::overdue), QStringLiteral("overdue"),
                   Localization::text("tasks.overdue_section"));
        appendRows(rows, groups.today, quint8(Section::today), QStringLiteral("today"),
                   Localization::text("tasks.today_section"));
        appendRows(rows, groups.upcoming, quint8(Section::upcoming), QStringLiteral("upcoming"),
                   Localization::text("tasks.upcoming_section"));
        appendRows(rows, groups.noDate, quint8(Section::noDate), QStringLiteral("noDate"),
                   Localization::text("tasks.no_date_section"));
        appendRows(rows, groups.doneToday, quint8(Section::doneToday), QStringLiteral("done"),
                   Localization::text("tasks.done_section"));
    }
    apply(m_today, rows, reset);
}

// Open tasks get an empty title and so no header. The counters are taken from refs, so they count
// what passed the search and the filter, not the whole list; with no refs they become empty. They
// are compared first, so countersChanged is sent only for a real difference.
void TasksScreenPresenter::fillAll(const std::vector<TaskRef>& refs, bool reset) {
    QList<RowListModel::Row> rows;
    rows.reserve(qsizetype(refs.size()));
    QList<TaskCounter> counters;
    if (!refs.empty()) {
        const AllGroups groups = allGroups(refs);
        appendRows(rows, groups.open, quint8(Section::open), QStringLiteral("open"), QString());
        appendRows(rows, groups.done, quint8(Section::done), QStringLiteral("done"),
                   Localization::text("tasks.done_section"));
        counters = taskCounters(refs, m_primary, DeviceClock::now());
    }
    apply(m_all, rows, reset);
    if (counters != m_counters) {
        m_counters = std::move(counters);
        emit countersChanged();
    }
}

// Each column is applied even when it has no rows, or one that lost its last card would go on
// showing it. Each has a tag of its own, board plus its index, so a line made for one column is
// not taken for another's.
void TasksScreenPresenter::fillBoard(const std::vector<TaskRef>& refs, bool reset) {
    const auto columns = boardColumns(refs);
    for (TaskStatus status : enumValues<TaskStatus>()) {
        const auto i = std::size_t(status);
        QList<RowListModel::Row> rows;
        rows.reserve(qsizetype(columns[i].size()));
        appendRows(rows, columns[i], quint8(quint8(Section::board) + i), enumName(status),
                   QString());
        apply(*m_columns[i]->model(), rows, reset);
    }
}

#include "moc_tasks_screen_presenter.cpp"
