#pragma once

#include "core/screens/screen_reporter.h"
#include "features/ledger/ledger_figures.h"
#include "features/ledger/ledger_row_model.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

// The ledger tab: one Jalali month of entries with its sums, the break-even
// of rule-made expenses against the month's business receipts, and the
// entries grouped by kind and category. Rebuilt whenever the entries, the
// rules or the payments change.
class LedgerTabPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LedgerRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY monthChanged)
    Q_PROPERTY(bool currentMonth READ isCurrentMonth NOTIFY monthChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY figuresChanged)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY figuresChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY figuresChanged)
    Q_PROPERTY(bool balanceNegative READ balanceNegative NOTIFY figuresChanged)
    Q_PROPERTY(QString unpaidText READ unpaidText NOTIFY figuresChanged)
    Q_PROPERTY(bool breakEvenShown READ breakEvenShown NOTIFY figuresChanged)
    Q_PROPERTY(QString committedText READ committedText NOTIFY figuresChanged)
    Q_PROPERTY(QString earnedText READ earnedText NOTIFY figuresChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY figuresChanged)
    Q_PROPERTY(QString gapText READ gapText NOTIFY figuresChanged)
    Q_PROPERTY(QString rulesText READ rulesText NOTIFY figuresChanged)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY figuresChanged)

  public:
    explicit LedgerTabPresenter(QObject *parent = nullptr);

    [[nodiscard]] LedgerRowModel *rows() { return &m_rows; }
    [[nodiscard]] const LedgerFigures& figures() const { return m_figures; }
    [[nodiscard]] LedgerMonth month() const { return m_month; }
    [[nodiscard]] QString monthLabel() const { return m_month.label(); }
    [[nodiscard]] bool isCurrentMonth() const;

    [[nodiscard]] QString incomeText() const { return m_texts.income; }
    [[nodiscard]] QString expenseText() const { return m_texts.expense; }
    [[nodiscard]] QString balanceText() const { return m_texts.balance; }
    [[nodiscard]] bool balanceNegative() const { return m_texts.balanceNegative; }
    [[nodiscard]] QString unpaidText() const { return m_texts.unpaid; }
    [[nodiscard]] bool breakEvenShown() const { return m_texts.breakEven; }
    [[nodiscard]] QString committedText() const { return m_texts.committed; }
    [[nodiscard]] QString earnedText() const { return m_texts.earned; }
    [[nodiscard]] bool covered() const { return m_texts.covered; }
    [[nodiscard]] QString gapText() const { return m_texts.gap; }
    [[nodiscard]] QString rulesText() const { return m_texts.rules; }
    [[nodiscard]] bool hasEntries() const { return m_texts.hasEntries; }

    // Shows the month delta months away (its 1st).
    Q_INVOKABLE void step(int delta);
    Q_INVOKABLE void showThisMonth();
    // The date a new entry starts with: now in the current month, else local
    // midnight of the shown month's 1st.
    Q_INVOKABLE [[nodiscard]] QDateTime monthAnchor() const;
    // Ticks an entry paid or unpaid; a failure gets a line and a toast.
    Q_INVOKABLE void togglePaid(const QString& uuid);
    // The rules' entries, once per presenter and only after a start-up sync
    // has ended: made earlier, this month's entry could be newer than
    // another device's paid one.
    Q_INVOKABLE void generateOnce();
    // PDF (0) or CSV (1) of the month as this build shows it.
    Q_INVOKABLE void exportMonth(int format);

    QCoro::Task<void> togglePaidTask(QString uuid);
    QCoro::Task<void> generateTask();
    [[nodiscard]] bool generationRequested() const { return m_generationRequested; }

    // The repositories' change handler: figures, groups and rows anew; a
    // new query (another month) resets the list, a change updates it.
    void rebuild(bool newQuery);

  signals:
    void monthChanged();
    void figuresChanged();

  private:
    struct Texts {
        QString income, expense, balance, unpaid, committed, earned, gap, rules;
        bool balanceNegative = false, breakEven = false, covered = false, hasEntries = false;
        bool operator==(const Texts&) const = default;
    };
    void setMonth(LedgerMonth month);

    LedgerMonth m_month;
    LedgerFigures m_figures;
    // The rules of the last build, which an export started from it uses.
    std::shared_ptr<const std::vector<LedgerRule>> m_rules;
    Texts m_texts;
    LedgerRowModel m_rows;
    bool m_generationRequested = false;
};
