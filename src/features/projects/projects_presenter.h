#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "core/utils/date_ranges.h"
#include "features/projects/project_figures.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// Every project's figures for its card, each collection read in one pass
// grouped by project and added up by the shared ProjectTally, so a changed
// payment re-reads the payments alone. Payments count by their own project
// (the rule of the project page).
class ProjectCardFigureTable {
  public:
    // A project's place in the table, given on first sight and kept, so a
    // rebuild reads figures by place instead of hashing uuids.
    int indexOf(const QString& projectUuid);

    void countTasks(const std::vector<TaskItem>& tasks);
    void sumPayments(const std::vector<PaymentRecord>& payments, const DateRange& month);
    void sumTime(const std::vector<TimeEntry>& entries);
    void sumChanges(const std::vector<ScopeChange>& changes);

    [[nodiscard]] ProjectFigures of(int index, const Project& project) const;
    // Goes up with every count or sum.
    [[nodiscard]] quint64 generation() const { return m_generation; }
    // The generation at which the figures at index last changed: figures
    // read at a later one stand.
    [[nodiscard]] quint64 changedAt(int index) const {
        return std::size_t(index) < m_changedAt.size() ? m_changedAt[std::size_t(index)] : 0;
    }

  private:
    template <class T>
    void markChanged(const std::vector<T>& before, const std::vector<T>& after);

    quint64 m_generation = 1;
    std::vector<quint64> m_changedAt;
    // By the place of a payment in the list last summed: the project text
    // it named and that project's index (-1: none yet).
    std::vector<std::pair<QString, int>> m_paymentIndex;
    QHash<QString, int> m_index;
    std::vector<ProjectTally::Tasks> m_tasks;
    std::vector<ProjectTally::Payments> m_payments;
    std::vector<ProjectTally::Time> m_time;
    std::vector<ProjectTally::Changes> m_changes;
};

// Calendar days from today to the project's due day (negative when overdue),
// counted on the local calendar so a daylight-saving change loses no day.
// None for a finished project or one without a due date.
[[nodiscard]] std::optional<qint64> projectDaysLeft(const Project& project, const QDate& today);

// The projects tab: its search, status and client filters, the finished
// section's fold and the column count, over the watched projects, clients,
// tasks, payments and time entries. Each row is either cards (one, or a pair
// in two columns, `second` empty for an odd last half) or the finished
// header. A saved record changes only its rows; a new query, filter, fold or
// column count makes the list anew.
class ProjectsPresenter : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(
        QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(QVariant clientFilter READ clientFilterValue WRITE setClientFilterValue NOTIFY
                   clientFilterChanged)
    Q_PROPERTY(bool showFinished READ showFinished WRITE setShowFinished NOTIFY showFinishedChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY bodyChanged)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY bodyChanged)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY optionsChanged)
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor fadedColor READ fadedColor WRITE setFadedColor NOTIFY colorsChanged)

  public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        SectionRole,
        CardRole,
        SecondRole,
        HasSecondRole,
        HeaderTextRole,
        ExpandedRole,
    };
    // Empty: no project at all; NoMatch: the filters leave none.
    enum class Body { Empty, NoMatch, List };
    Q_ENUM(Body)

    static constexpr qreal kTwoColumnWidth = 680;
    static inline const QColor kSoonColor{0xF5, 0x9E, 0x0B};

    explicit ProjectsPresenter(QObject *parent = nullptr);

    [[nodiscard]] const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // A stored status name, or empty for all.
    [[nodiscard]] QString statusFilter() const;
    void setStatusFilter(const QString& status);
    [[nodiscard]] const std::optional<QString>& clientFilter() const { return m_clientFilter; }
    [[nodiscard]] QVariant clientFilterValue() const;
    void setClientFilterValue(const QVariant& uuid);
    [[nodiscard]] bool showFinished() const { return m_showFinished; }
    void setShowFinished(bool show);
    [[nodiscard]] int columns() const { return m_columns; }
    void setColumns(int columns);
    [[nodiscard]] bool filterActive() const { return m_filterActive; }
    [[nodiscard]] Body body() const { return m_body; }
    [[nodiscard]] int finishedCount() const { return m_finishedCount; }
    [[nodiscard]] QVariantList statusOptions() const;
    [[nodiscard]] QVariantList clientOptions() const;
    [[nodiscard]] QColor errorColor() const { return m_errorColor; }
    void setErrorColor(const QColor& color);
    [[nodiscard]] QColor fadedColor() const { return m_fadedColor; }
    void setFadedColor(const QColor& color);

    // Two columns from 680 on.
    Q_INVOKABLE [[nodiscard]] static int columnsFor(qreal width) {
        return width >= kTwoColumnWidth ? 2 : 1;
    }
    // Query, status and client back to none in one change.
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void toggleFinished() { setShowFinished(!m_showFinished); }

    // The listed projects' uuids in list order (header and empty halves left out).
    [[nodiscard]] QStringList listedUuids() const;

  signals:
    void queryChanged();
    void statusFilterChanged();
    void clientFilterChanged();
    void showFinishedChanged();
    void columnsChanged();
    void bodyChanged();
    void optionsChanged();
    void colorsChanged();

  private:
    struct Cached {
        Project project;
        QString clientName;
        QString clientCompany;
        bool hasClient = false;
        QString haystack;
        qint64 dueMs = 0;
        bool open = true;
        int figureIndex = 0;
        bool cardReady = false;
        // The figure table's generation the card was checked at.
        quint64 figuresGeneration = 0;
        ProjectFigures figures;
        QVariantMap card;
        // Goes up each time the card is made anew.
        quint32 cardVersion = 0;
    };

    void rebuild(bool reset);
    // Every project in list order, remade only when projects, clients or
    // the language changed.
    void sortAll(qint64 noDue);
    Cached& cachedOf(const Project& project, const Client *client, qint64 noDue);
    const QVariantMap& cardOf(Cached& cached);
    [[nodiscard]] QVariantMap cardValues(const Cached& cached) const;
    // The rows of the projects at these places of m_sorted, under section.
    void appendPart(QList<Row>& rows, const std::vector<std::size_t>& part, quint8 tag,
                    const QString& section);
    void dropCards();

    QString m_query;
    std::optional<ProjectStatus> m_statusFilter;
    std::optional<QString> m_clientFilter;
    bool m_showFinished = false;
    int m_columns = 1;
    bool m_filterActive = false;
    Body m_body = Body::Empty;
    int m_finishedCount = 0;
    QColor m_errorColor{0xBA, 0x1A, 0x1A};
    QColor m_fadedColor{0x80, 0x80, 0x80};

    ProjectCardFigureTable m_figures;
    DateRange m_month;
    QDate m_today;
    QString m_language;
    // Node-based, so the rebuild's pointers into it survive its growth.
    std::unordered_map<QString, Cached> m_cache;
    std::vector<Cached *> m_sorted;
    // What the filters read of each project of m_sorted, by its place
    // there: flat, so a new query or filter walks memory in step instead of
    // visiting every project's cache entry.
    struct Sieve {
        ProjectStatus status = ProjectStatus::active;
        bool open = true;
        // The client's number in m_clientKeys, -1 for none.
        int client = -1;
        int figureIndex = 0;
        qsizetype textAt = 0;
        qsizetype textLength = 0;
    };
    std::vector<Sieve> m_sieve;
    // Each project's one-column row, by its place in m_sorted, with what it
    // was made from: ten thousand rows of seven values each cost more than
    // the rest of a rebuild, so a row is made again only when its card or
    // its section changed.
    struct LineMade {
        // m_cardEpoch and the figures' generation when the card was last
        // found unchanged.
        quint64 epoch = 0;
        quint64 checkedAt = 0;
        quint32 cardVersion = 0;
        // 0 none, 1 main, 2 finished
        quint8 section = 0;
    };
    std::vector<Row> m_lines;
    std::vector<LineMade> m_lineMade;
    // The same for the pairs of two columns, by section (main, finished)
    // and the pair's place there.
    struct PairMade {
        quint64 epoch = 0;
        quint64 checkedAt = 0;
        std::size_t first = SIZE_MAX;
        std::size_t second = SIZE_MAX;
        quint32 firstVersion = 0;
        quint32 secondVersion = 0;
    };
    std::array<std::vector<Row>, 2> m_pairs;
    std::array<std::vector<PairMade>, 2> m_pairMade;
    // Goes up with every change that may remake any card (the colours, the day).
    quint64 m_cardEpoch = 1;
    // Card versions are unique across entries, so a row never takes another card's.
    quint32 m_cardVersions = 0;
    // The search texts of m_sorted, one after another.
    std::vector<char16_t> m_texts;
    QHash<QString, int> m_clientKeys;
    bool m_sortedDirty = true;
    mutable QVariantList m_clientOptions;
    // The listed projects by their places in m_sorted.
    std::vector<std::size_t> m_listed;
};
