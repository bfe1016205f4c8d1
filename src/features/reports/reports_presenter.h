#pragma once

#include "core/models/row_list_model.h"
#include "core/screens/screen_reporter.h"
#include "features/reports/report_calculator.h"
#include "features/reports/work_report_exporter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The report's three lists in one (so the view builds rows lazily): done
// tasks, time entries and payments as finished texts keyed by the record's
// uuid, each section led by its title; an empty section holds one hint row.
class ReportRowsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the reports screen")

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        TitleRole,
        SubRole,
        TrailingRole,
        IconRole,
        AccentRole,
        TrailingAccentRole,
        SectionRole,
        HintRole,
        FirstRole
    };
    explicit ReportRowsModel(QObject *parent = nullptr);

    [[nodiscard]] static QList<Row> taskRows(const ReportRecords<TaskItem>& tasks,
                                             const std::vector<Project>& projects);
    [[nodiscard]] static QList<Row> entryRows(const ReportRecords<TimeEntry>& entries,
                                              const std::vector<Project>& projects);
    [[nodiscard]] static QList<Row> paymentRows(const ReportRecords<PaymentRecord>& payments,
                                                const std::vector<Project>& projects,
                                                const std::vector<Invoice>& invoices);
    // The three sections under their titles, in order.
    [[nodiscard]] static QList<Row> sections(QList<Row> tasks, QList<Row> entries,
                                             QList<Row> payments);
};

// The title of the project with that uuid, or empty text.
[[nodiscard]] QString reportProjectName(const std::vector<Project>& projects,
                                        const std::optional<QString>& uuid);

// The same, for lists that name projects row by row.
class ReportProjectNames {
  public:
    explicit ReportProjectNames(const std::vector<Project>& projects);
    [[nodiscard]] QString of(const std::optional<QString>& uuid) const;

  private:
    QHash<QString, QString> m_titles;
};

// The reports page: its period and filters, the figures and lists they give,
// the copied text and the export switches. Nothing here is saved. A change of
// the records updates rows in place (once per event-loop turn); a change of
// period or filter makes the lists anew.
class ReportsPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY filterChanged)
    Q_PROPERTY(QVariantList periodLabels READ periodLabels NOTIFY dataChanged)
    Q_PROPERTY(bool custom READ custom NOTIFY filterChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY filterChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY filterChanged)
    Q_PROPERTY(QVariant fromDate READ fromDate NOTIFY filterChanged)
    Q_PROPERTY(QVariant toDate READ toDate NOTIFY filterChanged)
    Q_PROPERTY(QVariant client READ client NOTIFY filterChanged)
    Q_PROPERTY(QVariant project READ project NOTIFY filterChanged)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY dataChanged)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY dataChanged)
    // The chosen project's title even when the chosen client's list leaves it out.
    Q_PROPERTY(QString projectLabel READ projectLabel NOTIFY dataChanged)
    Q_PROPERTY(
        bool includeTaskTime READ includeTaskTime WRITE setIncludeTaskTime NOTIFY switchesChanged)
    Q_PROPERTY(bool includeTotalTime READ includeTotalTime WRITE setIncludeTotalTime NOTIFY
                   switchesChanged)
    Q_PROPERTY(bool includeIncome READ includeIncome WRITE setIncludeIncome NOTIFY switchesChanged)
    Q_PROPERTY(QString tasksDoneText READ tasksDoneText NOTIFY dataChanged)
    Q_PROPERTY(QString trackedText READ trackedText NOTIFY dataChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY dataChanged)
    Q_PROPERTY(bool showExpenses READ showExpenses NOTIFY dataChanged)
    Q_PROPERTY(QString expensesText READ expensesText NOTIFY dataChanged)
    Q_PROPERTY(QString netText READ netText NOTIFY dataChanged)
    Q_PROPERTY(bool showHourly READ showHourly NOTIFY dataChanged)
    Q_PROPERTY(QString hourlyText READ hourlyText NOTIFY dataChanged)
    Q_PROPERTY(ReportRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

  public:
    explicit ReportsPresenter(QObject *parent = nullptr);

    [[nodiscard]] const ReportData& data() const { return m_data; }
    [[nodiscard]] int period() const { return int(m_period); }
    void setPeriod(int period);
    [[nodiscard]] QVariantList periodLabels() const;
    [[nodiscard]] bool custom() const { return m_period == ReportPeriod::custom; }
    [[nodiscard]] QString fromText() const;
    [[nodiscard]] QString toText() const;
    [[nodiscard]] QVariant fromDate() const;
    [[nodiscard]] QVariant toDate() const;
    [[nodiscard]] QVariant client() const;
    [[nodiscard]] QVariant project() const;
    [[nodiscard]] const std::optional<QString>& clientUuid() const { return m_clientUuid; }
    [[nodiscard]] const std::optional<QString>& projectUuid() const { return m_projectUuid; }
    [[nodiscard]] QVariantList clientOptions() const;
    [[nodiscard]] QVariantList projectOptions() const;
    [[nodiscard]] bool includeTaskTime() const { return m_includeTaskTime; }
    void setIncludeTaskTime(bool on);
    [[nodiscard]] bool includeTotalTime() const { return m_includeTotalTime; }
    void setIncludeTotalTime(bool on);
    [[nodiscard]] bool includeIncome() const { return m_includeIncome; }
    void setIncludeIncome(bool on);

    [[nodiscard]] QString tasksDoneText() const;
    [[nodiscard]] QString trackedText() const;
    [[nodiscard]] QString incomeText() const;
    [[nodiscard]] bool showExpenses() const { return m_data.expenses > 0; }
    [[nodiscard]] QString expensesText() const;
    [[nodiscard]] QString netText() const;
    [[nodiscard]] bool showHourly() const { return m_data.hourlyValue.has_value(); }
    [[nodiscard]] QString hourlyText() const;
    [[nodiscard]] ReportRowsModel *rows() { return &m_rows; }
    [[nodiscard]] bool exporting() const { return m_exporting; }

    // "Period: <first day> — <last day>".
    [[nodiscard]] QString rangeLine() const;
    // The client and project labels of the export's filter line.
    [[nodiscard]] QString clientLabel() const;
    [[nodiscard]] QString projectLabel() const;
    // The text the copy button copies.
    Q_INVOKABLE [[nodiscard]] QString reportText() const;

    // A null value is "all"; choosing a client drops a project of another.
    Q_INVOKABLE void chooseClient(const QVariant& value);
    Q_INVOKABLE void chooseProject(const QVariant& value);
    // A picked day (its local date counts).
    Q_INVOKABLE void setFrom(const QDateTime& day);
    Q_INVOKABLE void setTo(const QDateTime& day);

    // The work report in the format the options sheet closed with (an
    // ExportFormat; null or undefined when it was dismissed: nothing). A
    // second tap while one runs is ignored. A CSV's outcome is reported
    // through done or failed.
    Q_INVOKABLE void exportReport(const QVariant& format);

    // Recomputes now; reset makes the lists anew.
    void rebuild(bool reset);

  signals:
    void filterChanged();
    void dataChanged();
    void switchesChanged();
    void exportingChanged();

  private:
    void schedule();
    void setExporting(bool on);
    QCoro::Task<void> exportTask(int format, WorkReportContent content, bool fa);

    ReportPeriod m_period = ReportPeriod::thisMonth;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    std::optional<QString> m_clientUuid;
    std::optional<QString> m_projectUuid;
    bool m_includeTaskTime = true;
    bool m_includeTotalTime = true;
    bool m_includeIncome = true;
    bool m_scheduled = false;
    bool m_exporting = false;
    ReportData m_data;
    ReportRowsModel m_rows;
};
