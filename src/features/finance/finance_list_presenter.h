#pragma once

#include "core/models/row_list_model.h"
#include "core/screens/screen_reporter.h"
#include "features/finance/finance_lists.h"

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <optional>

// One list tab flattened into rows of finished text: the filter bar, the
// totals bar or the empty state, then month headers and records. The view
// picks a delegate by the row's kind.
class FinanceListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a finance list tab")

  public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        UuidRole,
        TitleRole,
        SubtitleRole,
        AmountTextRole,
        ReceivedTextRole,
        RemainingTextRole,
        RemainingColorRole,
        StatusLabelRole,
        StatusColorRole,
        IconRole,
        CountTextRole,
        IsFirstRole,
        ItemsRole,
        ActionLabelRole,
    };
    // The values of one row, in role order; unset ones are empty.
    struct Values {
        QString kind;
        QString uuid;
        QString title;
        QString subtitle;
        QString amountText;
        QString receivedText;
        QString remainingText;
        QString remainingColor;
        QString statusLabel;
        QString statusColor;
        QString icon;
        QString countText;
        bool isFirst = false;
        QVariantList items;
        QString actionLabel;
    };
    [[nodiscard]] static Row row(QString key, const Values& v);

    explicit FinanceListModel(QObject *parent = nullptr);
};

// The state of one list tab (invoices, incomes or expenses, a FinanceTab
// value): it follows the repositories, the shared filter and the language,
// and keeps what the last rebuild showed for the exports. While its page is
// out of sight it only notes that its rows are out of date, and rebuilds
// them as the page comes into sight: a search or a saved record rebuilds the
// tab on show, not all three.
class FinanceListPresenter : public ScreenReporter, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    // Whether the tab's page is in sight (always, made outside QML).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(FinanceListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY rebuilt)
    // What the search looks through on this tab.
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY tabChanged)
    // Whether the filter card is unfolded. Kept here, not in the card's
    // delegate, which a reset or a scroll makes anew.
    Q_PROPERTY(bool filterExpanded READ filterExpanded WRITE setFilterExpanded NOTIFY
                   filterExpandedChanged)

  public:
    explicit FinanceListPresenter(QObject *parent = nullptr);

    [[nodiscard]] int tab() const { return m_tab; }
    void setTab(int tab);
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);

    // Not deferred to componentComplete: the list asks for its rows as it is
    // made, and rows handed over empty and filled after its first layout
    // leave it positioned past its first row.
    void classBegin() override {}
    void componentComplete() override;
    [[nodiscard]] FinanceListModel *rows() {
        ensureBuilt();
        return &m_rows;
    }
    [[nodiscard]] QString query() const;
    [[nodiscard]] QString searchHint() const;
    [[nodiscard]] int shownCount() const;
    [[nodiscard]] bool filterExpanded() const { return m_filterExpanded; }
    void setFilterExpanded(bool expanded);

    [[nodiscard]] const InvoicesTabData& invoices() {
        ensureBuilt();
        return m_invoices;
    }
    [[nodiscard]] const IncomesTabData& incomes() {
        ensureBuilt();
        return m_incomes;
    }
    [[nodiscard]] const ExpensesTabData& expenses() {
        ensureBuilt();
        return m_expenses;
    }

    // One query for all three tabs.
    Q_INVOKABLE void setQuery(const QString& text);
    // The shown records as the chosen ExportFormat; the rows are fixed now.
    // A CSV's outcome is reported through done(key) or failed(key).
    Q_INVOKABLE void exportAs(int format);
    // After the delete confirmation: the invoice's transfers are undone and
    // its other payments kept; a failure is reported through failed(key).
    Q_INVOKABLE void deleteInvoice(const QString& uuid);

    // reset: another tab or language, where the list is a new one.
    void rebuild(bool reset);

  signals:
    void tabChanged();
    void shownChanged();
    void queryChanged();
    void rebuilt();
    void filterExpandedChanged();

  private:
    // Rebuilds what was put off, when the tab may show it.
    void ensureBuilt();
    [[nodiscard]] QList<RowListModel::Row> invoiceRows(const FinanceScope& scope);
    [[nodiscard]] QList<RowListModel::Row> incomeRows(const FinanceScope& scope);
    [[nodiscard]] QList<RowListModel::Row> expenseRows(const FinanceScope& scope);
    // Makes the search texts of a tab's records ahead of its first search,
    // until the deadline; true while some are left.
    static bool prepareSearch(int tab, const QDeadlineTimer& deadline);

    int m_tab = 0;
    bool m_filterExpanded = false;
    bool m_shown = true;
    bool m_complete = true;
    // What a rebuild put off while the page was out of sight owes.
    bool m_stale = false;
    bool m_staleReset = false;
    FinanceListModel m_rows;
    InvoicesTabData m_invoices;
    IncomesTabData m_incomes;
    ExpensesTabData m_expenses;
    std::optional<FinanceScope> m_scope;
};
