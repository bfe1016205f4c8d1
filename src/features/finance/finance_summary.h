#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

// One client owed money: the open remainders of its invoices added up.
struct Receivable {
    // The grouping key: the client uuid, else "name:" and the display name.
    QString key;
    QString name;
    QString phone;
    qint64 amount = 0;
    // Calendar days past the latest due date; never below 0.
    qint64 daysLate = 0;
    QStringList invoiceNumbers;
};

// One Jalali month of the chart.
struct MonthStat {
    QString label;
    qint64 income = 0;
    qint64 expenses = 0;
    // Payment records that are not part of a transfer between invoices.
    qint64 receipts = 0;
};

// The summary tab's figures over whole lists, whatever the finance filter.
// Payment records count with their sign, so a transfer's pair cancels out.
struct SummaryFigures {
    qint64 incomeThisMonth = 0;
    qint64 incomeLastMonth = 0;
    qint64 incomeThisYear = 0;
    qint64 totalIncome = 0;
    qint64 expensesThisMonth = 0;
    qint64 expensesThisYear = 0;
    qint64 netThisMonth = 0;
    qint64 netThisYear = 0;
    qint64 outstanding = 0;
    // Days late descending, then amount descending.
    std::vector<Receivable> receivables;
    // Oldest of the last six Jalali months first.
    std::vector<MonthStat> months;
};

namespace FinanceSummary {

// Everything at once, today being the device's date.
[[nodiscard]] SummaryFigures compute(const std::vector<PaymentRecord>& payments,
                                     const std::vector<Invoice>& invoices,
                                     const std::vector<Expense>& expenses,
                                     const std::vector<Client>& clients);
// Open invoices (sent, partial, overdue) still owed at least 1, by client.
[[nodiscard]] std::vector<Receivable> receivables(const std::vector<Invoice>& invoices,
                                                  const std::vector<PaymentRecord>& payments,
                                                  const std::vector<Client>& clients,
                                                  const QDate& today);
[[nodiscard]] std::vector<MonthStat> monthStats(const std::vector<PaymentRecord>& payments,
                                                const std::vector<Expense>& expenses);
// The short amount above a bar in the language's units: "950", "1.2K",
// "13K", "1.5M"; "1,2 B" under tr, "1,2 k" under fr; Persian under fa.
[[nodiscard]] QString compact(qint64 amount, const QString& language);
// The chart column under x in a card of width, mirrored right to left.
[[nodiscard]] int chartIndexAt(qreal x, qreal width, bool rtl);
// A bar's share of the chart's height.
[[nodiscard]] qreal barFactor(qint64 income, qint64 max);

}  // namespace FinanceSummary

class ReceivableListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the summary tab")

  public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PhoneRole,
        AmountTextRole,
        LateRole,
        SubtitleRole,
        CanMessageRole
    };
    explicit ReceivableListModel(QObject *parent = nullptr);
};

// The summary tab: metric cards, receivables and the six-month chart, rebuilt
// on every change of the lists it covers or of the language. The chart's
// selection survives rebuilds.
class FinanceSummaryPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY rebuilt)
    Q_PROPERTY(ReceivableListModel *receivables READ receivableRows CONSTANT)
    Q_PROPERTY(QVariantList months READ months NOTIFY rebuilt)
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedChanged)
    Q_PROPERTY(QVariantList selectedStats READ selectedStats NOTIFY selectedChanged)

  public:
    explicit FinanceSummaryPresenter(QObject *parent = nullptr);

    [[nodiscard]] QVariantList metrics() const { return m_metrics; }
    [[nodiscard]] ReceivableListModel *receivableRows() { return &m_receivableRows; }
    [[nodiscard]] QVariantList months() const { return m_months; }
    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] QString selectedLabel() const;
    [[nodiscard]] QVariantList selectedStats() const;
    [[nodiscard]] const SummaryFigures& figures() const { return m_figures; }

    // The reminder of a row, signed with the user's name as it is now.
    Q_INVOKABLE [[nodiscard]] QString reminderText(int row) const;
    // -1 clears.
    Q_INVOKABLE void select(int index);
    // A tap: selects the month, or clears when it is the selected one.
    Q_INVOKABLE void tap(int index);
    Q_INVOKABLE [[nodiscard]] static int indexAt(qreal x, qreal width, bool rtl) {
        return FinanceSummary::chartIndexAt(x, width, rtl);
    }

    void rebuild();

  signals:
    void rebuilt();
    void selectedChanged();

  private:
    SummaryFigures m_figures;
    QVariantList m_metrics;
    QVariantList m_months;
    ReceivableListModel m_receivableRows;
    int m_selected = -1;
};
