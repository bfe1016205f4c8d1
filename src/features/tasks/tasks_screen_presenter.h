#pragma once

#include "core/providers/home_navigation.h"
#include "core/screens/screen_reporter.h"
#include "features/tasks/task_row_model.h"
#include "features/tasks/tasks_pipeline.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

// One column of the board: its status, header texts and its rows.
class TaskBoardColumn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tasks screen")
    Q_PROPERTY(int status READ status CONSTANT)
    Q_PROPERTY(QString label READ label NOTIFY textsChanged)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY textsChanged)
    Q_PROPERTY(TaskRowModel *model READ model CONSTANT)

  public:
    TaskBoardColumn(TaskStatus status, QObject *parent);
    [[nodiscard]] int status() const { return int(m_status); }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QColor color() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] TaskRowModel *model() { return &m_model; }
    void refreshTexts() { emit textsChanged(); }

  signals:
    void textsChanged();

  private:
    TaskStatus m_status;
    TaskRowModel m_model;
};

// The tasks tab: the pipeline search -> filter -> view over the whole task
// list, rebuilt on every change of tasks, projects, filter, view, query or
// language. Only the chosen view's rows are kept up to date.
class TasksScreenPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(TaskRowModel *todayRows READ todayRows CONSTANT)
    Q_PROPERTY(TaskRowModel *allRows READ allRows CONSTANT)
    // The board's TaskBoardColumn objects, by status.
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    Q_PROPERTY(QVariantList counters READ counters NOTIFY countersChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY countersChanged)
    Q_PROPERTY(int exportChoice READ exportChoice WRITE setExportChoice NOTIFY exportChoiceChanged)

  public:
    // empty: no task at all; noSearchMatch: the search left none;
    // noFilterMatch: the filter (or the today view) left none.
    enum class Body { Empty, NoSearchMatch, NoFilterMatch, Content };
    Q_ENUM(Body)

    explicit TasksScreenPresenter(QObject *parent = nullptr);
    ~TasksScreenPresenter() override;

    [[nodiscard]] const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] int view() const { return int(tasksViewProvider().view()); }
    void setView(int view);
    [[nodiscard]] Body body() const { return m_body; }
    [[nodiscard]] TaskRowModel *todayRows() { return &m_today; }
    [[nodiscard]] TaskRowModel *allRows() { return &m_all; }
    [[nodiscard]] QVariantList columns() const;
    [[nodiscard]] TaskBoardColumn *column(TaskStatus status) const {
        return m_columns[std::size_t(status)];
    }
    [[nodiscard]] QVariantList counters() const;
    [[nodiscard]] const QList<TaskCounter>& counterList() const { return m_counters; }
    [[nodiscard]] QColor primary() const { return m_primary; }
    void setPrimary(const QColor& color);
    [[nodiscard]] int exportChoice() const { return m_exportChoice; }
    void setExportChoice(int choice);

    // The tasks after search and filter, in repository order (the export's list).
    [[nodiscard]] std::vector<TaskItem> listedTasks() const;

    Q_INVOKABLE void clearQuery() { setQuery({}); }
    Q_INVOKABLE void clearFilter();
    // Until the export arrives it says so.
    // The listed tasks by the kept choice, as ExportFormat.Pdf or .Csv.
    Q_INVOKABLE void exportListed(int format);
    // The export's choices of done and open tasks, by their index.
    Q_INVOKABLE [[nodiscard]] static QStringList exportChoiceLabels();
    // A card dropped on a column: the task is saved with that status, also
    // on its own column.
    Q_INVOKABLE void dropTask(const QString& uuid, int status);
    // The status of the board's column at this index, or -1 for none.
    Q_INVOKABLE [[nodiscard]] int columnStatus(int index) const;

    Q_INVOKABLE [[nodiscard]] static qreal columnWidth(qreal windowWidth, qreal boardWidth,
                                                       qreal gap) {
        return boardColumnWidth(windowWidth, boardWidth, gap);
    }
    // The board's next contentX, or NaN when it stays.
    Q_INVOKABLE [[nodiscard]] static qreal autoScrollX(qreal x, qreal width, qreal contentX,
                                                       qreal originX, qreal contentWidth);

    // Rebuilds now; the screen calls it on every change it watches.
    void rebuild(bool reset);

    // Makes the search texts of the current list ahead of its first search,
    // until the deadline; true while some are left.
    bool prepareSearch(const QDeadlineTimer& deadline);
    [[nodiscard]] bool searchPrepared() const;

  signals:
    void queryChanged();
    void viewChanged();
    void bodyChanged();
    void countersChanged();
    void exportChoiceChanged();

  private:
    struct DateKeys {
        qint64 dueMs = 0;
        qint64 finishMs = 0;
        // due, else done, else created: what the filter's period looks at
        qint64 dateMs = 0;
    };
    // What one row of the current list was last found to be. A list the
    // repository hands out never changes, so while it is the same list a
    // row is its record as before and needs no look-up by uuid. What every
    // rebuild reads (keys, model lines) lies in flat arrays of its own, one
    // entry per row, so a rebuild walks memory in step instead of chasing
    // one large record per task.
    struct RowMemo {
        bool hasHaystack = false;
        bool hasProject = false;
        // Of the projects list m_projects.
        const Project *project = nullptr;
        QString projectTitle;
    };
    // Where a row's search text lies in m_arena.
    struct HaySpan {
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    // A row's sort and period keys, made for m_keysNoDue.
    struct RowKeys {
        qint64 dueMs = 0;
        qint64 finishMs = 0;
        qint64 dateMs = 0;
        bool has = false;
        TaskStatus status = TaskStatus::todo;
        bool hasDue = false;
        bool hasDone = false;
        int rank = 0;
    };
    // The sections a model line is made for; a line is kept for one at a time.
    enum class Section : quint8 {
        none,
        overdue,
        today,
        upcoming,
        noDate,
        doneToday,
        open,
        done,
        board,  // + the column's status
    };
    [[nodiscard]] static DateKeys keysOf(const TaskItem& task, qint64 noDue);
    [[nodiscard]] static QString haystackOf(const TaskItem& task, const QString& projectTitle);
    using ProjectIndex = QHash<QString, const Project *>;
    [[nodiscard]] static ProjectIndex projectIndex(const std::vector<Project>& projects);
    // The project of a row of the current list, found once per projects list.
    [[nodiscard]] const Project *projectOf(std::size_t row, const ProjectIndex& projects);
    // Makes the row's search text in m_arena, once while its task, project
    // title and the language stay.
    void rowHaystack(std::size_t row, const ProjectIndex& projects);
    void compactArena();
    // The language the search texts were made in; a new one drops them.
    void keepSearchLanguage();
    // The row's keys for the current list, made for noDue.
    const RowKeys& keyedRow(std::size_t row, qint64 noDue);
    // A new list from the repository: each row whose task is the same as
    // in the list before keeps its memo, found by place.
    void carryRows(const std::vector<TaskItem>& before, const std::vector<TaskItem>& after);
    // The model lines of refs (tasks of m_list) under one section.
    void appendRows(QList<RowListModel::Row>& rows, const std::vector<TaskRef>& refs, quint8 tag,
                    const QString& section, const QString& title);
    void setBody(Body body);
    void fillToday(const std::vector<TaskRef>& refs, bool reset);
    void fillAll(const std::vector<TaskRef>& refs, bool reset);
    void fillBoard(const std::vector<TaskRef>& refs, bool reset);

    QString m_query;
    Body m_body = Body::Empty;
    TaskRowModel m_today;
    TaskRowModel m_all;
    std::array<TaskBoardColumn *, 4> m_columns{};
    QList<TaskCounter> m_counters;
    QColor m_primary = QColor::fromRgba(0xFF3B5BDB);
    int m_exportChoice = 0;
    QString m_searchLanguage;
    std::shared_ptr<const std::vector<TaskItem>> m_list;
    std::shared_ptr<const std::vector<Project>> m_projects;
    // One per row of m_list each.
    std::vector<RowMemo> m_rows;
    std::vector<RowKeys> m_rowKeys;
    std::vector<HaySpan> m_haySpans;
    // The rows' search texts, one after another; m_arenaLive of its units
    // belong to a row, the rest were left by texts made again.
    std::vector<char16_t> m_arena;
    qsizetype m_arenaLive = 0;
    qint64 m_keysNoDue = 0;
    // Each row's model line in each view (today, all, board), kept apart:
    // a view switch finds the lines of the view it comes back to as they
    // were, and a rebuild walks only its own view's.
    static constexpr std::size_t kLineViews = 3;
    [[nodiscard]] static std::size_t lineViewOf(quint8 tag);
    std::array<std::vector<RowListModel::Row>, kLineViews> m_lines;
    // The Section of each line in m_lines (none: no line kept).
    std::array<std::vector<quint8>, kLineViews> m_lineTags;
    QString m_lineLanguage;
    std::vector<const TaskItem *> m_listed;
    // How far prepareSearch has come in m_rows.
    std::size_t m_prepared = 0;
};
