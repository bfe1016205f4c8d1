#pragma once

#include "core/models/models.h"
#include "core/shared/record_tile_state.h"
#include "features/finance/finance_record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

// The colour of each expense category.
[[nodiscard]] QColor expenseCategoryColor(ExpenseCategory category);

// One expense sheet: the working values of a new or edited expense and its
// save. The project list is read once, when it opens.
class ExpenseFormController : public FinanceRecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY opened)
    Q_PROPERTY(QString title READ title NOTIFY opened)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)

  public:
    explicit ExpenseFormController(QObject *parent = nullptr);

    // existingUuid: the edited expense's; empty or unknown opens a new expense.
    Q_INVOKABLE void open(const QString& existingUuid);
    void openWith(const std::optional<Expense>& existing);

    // True once saved; a refusal or failure is reported through failed(key)
    // and keeps every value. Ignored while busy.
    Q_INVOKABLE bool save();

    [[nodiscard]] bool isNew() const { return !m_existing.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] int category() const { return int(m_category); }
    void setCategory(int category);
    [[nodiscard]] QVariantList categoryOptions() const;
    using FinanceRecordFormController::setBusy;

  signals:
    void categoryChanged();

  private:
    std::optional<Expense> m_existing;
    ExpenseCategory m_category = ExpenseCategory::other;
};

[[nodiscard]] TileTexts expenseTileTexts(const Expense& expense,
                                         const std::vector<Project>& projects);

// One expense tile's texts, following the expense and its project's title.
class ExpenseTileState : public RecordTileState {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit ExpenseTileState(QObject *parent = nullptr);

  protected:
    [[nodiscard]] const TileTexts& texts() const override { return m_texts; }
    bool remake(const QString& uuid) override;

  private:
    TileTexts m_texts;
};
