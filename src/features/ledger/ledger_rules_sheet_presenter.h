#pragma once

#include "core/screens/screen_reporter.h"
#include "features/ledger/ledger_row_model.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>

// The rules sheet's list: every rule, paused ones included, by day of month
// and grouped by kind and category; its switch pauses and resumes a rule.
class LedgerRulesSheetPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LedgerRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool hasRules READ hasRules NOTIFY hasRulesChanged)

  public:
    explicit LedgerRulesSheetPresenter(QObject *parent = nullptr);

    [[nodiscard]] LedgerRowModel *rows() { return &m_rows; }
    [[nodiscard]] bool hasRules() const { return m_hasRules; }

    // Saves the rule with the new active flag, then makes what it owes.
    Q_INVOKABLE void setActive(const QString& uuid, bool active);
    QCoro::Task<bool> setActiveTask(QString uuid, bool active);

  signals:
    void hasRulesChanged();

  private:
    void rebuild();

    LedgerRowModel m_rows;
    bool m_hasRules = false;
};
