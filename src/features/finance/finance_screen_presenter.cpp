/*
 * Keeps the shown finance tab and passes add requests on as the signal for the matching form. The
 * tab changes through setIndex(), called from a property write or by takeRequest(), which empties
 * the shared request object. Requests are heard only after start().
 */
#include "features/finance/finance_screen_presenter.h"

#include "core/providers/home_navigation.h"

#include <cstdlib>

FinanceScreenPresenter::FinanceScreenPresenter(QObject *parent) : QObject(parent) {}

void FinanceScreenPresenter::setIndex(int index) {
    // A tab outside the range leaves both index and slide state as they were, so callers need not
    // check theirs.
    if (index == m_index || index < FinanceTab::Invoices || index >= FinanceTab::kCount) return;
    // Measured before m_index moves: from 1 to 2 slides, from 0 to 3 does not.
    const bool slides = std::abs(index - m_index) == 1;
    if (slides != m_slides) {
        m_slides = slides;
        emit slidesChanged();
    }
    m_index = index;
    emit indexChanged();
}

bool FinanceScreenPresenter::addVisible() const {
    return m_index != FinanceTab::Summary;
}

QString FinanceScreenPresenter::addLabelKey() const {
    switch (m_index) {
        case FinanceTab::Invoices:
            return QStringLiteral("finance.invoice_new");
        case FinanceTab::Incomes:
            return QStringLiteral("finance.income_new");
        case FinanceTab::Expenses:
            return QStringLiteral("finance.expense_new");
        case FinanceTab::Ledger:
            return QStringLiteral("ledger.new_entry");
        default:
            return {};
    }
}

void FinanceScreenPresenter::start() {
    // A second connection would run takeRequest() twice for each change.
    if (m_started) return;
    m_started = true;
    connect(&financeTabRequestProvider(), &FinanceTabRequest::requestChanged, this,
            &FinanceScreenPresenter::takeRequest);
    // Picks up a request made before the connection, whose signal was not heard here.
    takeRequest();
}

void FinanceScreenPresenter::takeRequest() {
    auto& request = financeTabRequestProvider();
    // Clearing the request comes back here with none, which does nothing.
    if (!request.hasRequest()) return;
    const int tab = request.take();
    if (tab >= 0) setIndex(tab);
}

void FinanceScreenPresenter::addFor(int tab) {
    switch (tab) {
        case FinanceTab::Invoices:
            emit openInvoiceForm();
            break;
        case FinanceTab::Incomes:
            emit openIncomeForm();
            break;
        case FinanceTab::Expenses:
            emit openExpenseForm();
            break;
        case FinanceTab::Ledger:
            emit openLedgerEntryForm();
            break;
        default:
            break;
    }
}

#include "moc_finance_screen_presenter.cpp"
