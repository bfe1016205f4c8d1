/*
 * Types one amount into each of twelve form fields, saves, and checks what was reported, what text
 * stayed and what amount was stored. The data table pairs each form name with four amounts in two
 * languages, 48 rows in all. The test sets the language and passes the name to saveWithAmount,
 * which builds the matching controller and gathers an Outcome while it is still alive. Stored
 * amounts are looked up across a whole repo, so each row needs the fresh environment that init()
 * makes.
 */
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "features/finance/expense_form_controller.h"
#include "features/finance/income_form_controller.h"
#include "features/finance/invoice_form_controller.h"
#include "features/ledger/ledger_entry_form_controller.h"
#include "features/ledger/ledger_rule_form_controller.h"
#include "features/projects/milestone_form_controller.h"
#include "features/projects/project_form_controller.h"
#include "features/projects/scope_form_controller.h"
#include "support/fake_local_notifications.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QTest>

#include <memory>
#include <optional>

namespace tst_amount_forms {

namespace {

// What became of one save: the refusal reported, the text the form kept and
// the amount stored (none when nothing was).
struct Outcome {
    // A localization key, empty when the form reported no failure.
    QString refusal;
    // Read after the save, so a form that clears or rewrites the field is noticed.
    QString kept;
    std::optional<qint64> stored;
};

// Gives the amount only when exactly one record exists. No record and several both give nothing,
// so a form that stored 2500 twice fails its row just as one that stored nothing does.
template <class Item, class Read>
std::optional<qint64> onlyOne(const std::vector<Item>& items, Read read) {
    if (items.size() != 1) return std::nullopt;
    return read(items.front());
}

// Fills every other field of the form validly, types amount into its amount
// field and saves.
Outcome saveWithAmount(const QString& form, const QString& amount) {
    Outcome out;
    // The names here must match those in the test's table letter for letter.
    if (form == u"income") {
        IncomeFormController f;
        // The spy is attached before the form is opened or saved, so a refusal at either step is
        // caught.
        ReportSpy reports(&f);
        f.open(QString(), QString(), QString());
        f.setAmountText(amount);
        f.save();
        out = {reports.failure(), f.amountText(),
               onlyOne(paymentRecordsRepoProvider().items(),
                       [](const PaymentRecord& p) { return p.amount; })};
    } else if (form == u"expense") {
        ExpenseFormController f;
        ReportSpy reports(&f);
        f.open(QString());
        f.setAmountText(amount);
        f.save();
        out = {reports.failure(), f.amountText(),
               onlyOne(expensesRepoProvider().items(), [](const Expense& e) { return e.amount; })};
    } else if (form == u"ledger entry") {
        LedgerEntryFormController f;
        ReportSpy reports(&f);
        f.setTitle(QStringLiteral("Internet"));
        f.setAmountText(amount);
        // This form saves through a task. Waiting for it keeps the repo from being read before the
        // save has ended.
        waitForTask(f.saveTask());
        out = {reports.failure(), f.amountText(),
               onlyOne(ledgerEntriesRepoProvider().items(),
                       [](const LedgerEntry& e) { return e.amount; })};
    } else if (form == u"ledger rule") {
        LedgerRuleFormController f;
        ReportSpy reports(&f);
        f.setTitle(QStringLiteral("Rent"));
        f.setAmountText(amount);
        waitForTask(f.saveTask());
        out = {reports.failure(), f.amountText(),
               onlyOne(ledgerRulesRepoProvider().items(),
                       [](const LedgerRule& r) { return r.amount; })};
    } else if (form == u"milestone") {
        MilestoneFormController f;
        ReportSpy reports(&f);
        // The milestone gets a project and a name, so that the amount is the only thing left to
        // refuse.
        f.setProjectUuid(uuidOf(1));
        f.setName(QStringLiteral("Design"));
        f.setAmount(amount);
        f.save();
        out = {
            reports.failure(), f.amount(),
            onlyOne(milestonesRepoProvider().items(), [](const Milestone& m) { return m.amount; })};
    } else if (form == u"scope change") {
        ScopeFormController f;
        ReportSpy reports(&f);
        f.setProjectUuid(uuidOf(1));
        f.setName(QStringLiteral("Extra page"));
        f.setExtraCost(amount);
        f.save();
        out = {reports.failure(), f.extraCost(),
               onlyOne(scopeChangesRepoProvider().items(),
                       [](const ScopeChange& s) { return s.extraCost; })};
    } else if (form.startsWith(u"project")) {
        // Four rows share this controller and differ only in the money field they fill, so the
        // prefix is matched first and the full name inside.
        ProjectFormController f;
        ReportSpy reports(&f);
        f.setTitle(QStringLiteral("Logo"));
        // The getter of the field's text and the stored member it should end up in. Each branch
        // below sets both, since they are used without a check after the save.
        QString (ProjectFormController::*kept)() const = nullptr;
        qint64 Project::*field = nullptr;
        if (form == u"project budget") {
            // Each money field is tried under a budget type chosen before the amount is typed:
            // fixed for the budget, hourly for the rate, retainer for the monthly fee.
            f.setBudgetTypeIndex(int(BudgetType::fixed));
            f.setBudgetAmount(amount);
            kept = &ProjectFormController::budgetAmount;
            field = &Project::budgetAmount;
        } else if (form == u"project rate") {
            f.setBudgetTypeIndex(int(BudgetType::hourly));
            f.setHourlyRate(amount);
            kept = &ProjectFormController::hourlyRate;
            field = &Project::hourlyRate;
        } else if (form == u"project fee") {
            f.setBudgetTypeIndex(int(BudgetType::retainer));
            f.setMonthlyFee(amount);
            kept = &ProjectFormController::monthlyFee;
            field = &Project::monthlyFee;
        } else {
            // Takes whatever other name begins with "project"; in the table that is only "project
            // revision fee". The budget amount is left untyped, so a stored 2500 can only come
            // from the fee.
            f.setBudgetTypeIndex(int(BudgetType::fixed));
            f.setRevisionFee(amount);
            kept = &ProjectFormController::revisionFee;
            field = &Project::extraRevisionFee;
        }
        waitForTask(f.saveTask());
        // Calls the getter chosen above on this form. The lambda then reads the matching member of
        // the one stored project.
        out = {reports.failure(), (f.*kept)(),
               onlyOne(projectsRepoProvider().items(),
                       [field](const Project& p) { return p.*field; })};
    } else if (form == u"invoice item") {
        InvoiceFormController f;
        ReportSpy reports(&f);
        f.open(QString(), QString());
        // The invoice is not saved here. The amount is judged as the item is added, so the form's
        // own item list shows whether it was taken.
        f.addTypedItem(QStringLiteral("Work"), QStringLiteral("1"), amount);
        const auto& items = f.itemList();
        // The amount went in as an argument, so kept merely repeats it. This row is decided by the
        // refusal and by the list: one item gives its unit price, none gives nothing.
        out = {reports.failure(), amount,
               items.size() == 1 ? std::optional(items.front().unitPrice) : std::nullopt};
    } else if (form == u"invoice discount") {
        InvoiceFormController f;
        ReportSpy reports(&f);
        f.open(QString(), QString());
        // One item at 10,000 gives the discount something to come off: 2,500 of it leaves 7,500.
        f.appendItem(QStringLiteral("Design"), 1, 10'000);
        f.setDiscountText(amount);
        f.save();
        out = {
            reports.failure(), f.discountText(),
            onlyOne(invoicesRepoProvider().items(), [](const Invoice& i) { return i.discount; })};
    } else {
        // A name that no branch knows ends the whole program instead of handing back an empty
        // Outcome.
        qFatal("no such form");
    }
    return out;
}

}  // namespace

class TestAmountForms : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        // A new environment for each row, since onlyOne would count a record left by the row
        // before.
        m_env = std::make_unique<FormEnv>();
        Reminders::resetForTesting();
        FakeLocalNotifications::install();
    }
    void cleanup() {
        m_env.reset();
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
        // Half the rows switch to Persian, and the provider outlives them, so the language is put
        // back.
        localizationProvider().setLanguage(QStringLiteral("en"));
    }

    // Amounts are whole tomans: a typed fraction is refused and kept in
    // sight, never read as 25, while the group mark stays harmless.
    void aFractionalAmountIsRefusedAndNothingStored_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        // A column holds a plain number, so -1 stands for nothing stored. The test turns it into
        // an empty optional.
        QTest::addColumn<qint64>("stored");
        const char *forms[] = {"income",         "expense",
                               "ledger entry",   "ledger rule",
                               "milestone",      "scope change",
                               "project budget", "project rate",
                               "project fee",    "project revision fee",
                               "invoice item",   "invoice discount"};
        const QString whole = QStringLiteral("common.whole_number_only");
        for (const char *form : forms) {
            // The row takes plain C strings and stores them as QString, which is what these
            // columns were declared as.
            QTest::addRow("%s, en 2.5", form) << form << "en"
                                              << "2.5" << whole << qint64(-1);
            // The same number in Persian digits with the Persian decimal mark, so both the digits
            // and the mark must be understood.
            QTest::addRow("%s, fa ۲٫۵", form) << form << "fa"
                                              << "۲٫۵" << whole << qint64(-1);
            QTest::addRow("%s, en 2,500", form) << form << "en"
                                                << "2,500" << QString() << qint64(2500);
            // The Persian group mark differs from the decimal mark above by one character: ۲٬۵۰۰
            // is 2500, while ۲٫۵ is a fraction.
            QTest::addRow("%s, fa ۲٬۵۰۰", form) << form << "fa"
                                                << "۲٬۵۰۰" << QString() << qint64(2500);
        }
    }
    void aFractionalAmountIsRefusedAndNothingStored() {
        QFETCH(QString, form);
        QFETCH(QString, language);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(qint64, stored);
        // Set before the form is built, so that the form lives wholly in the row's language.
        localizationProvider().setLanguage(language);

        const Outcome outcome = saveWithAmount(form, amount);

        QCOMPARE(outcome.refusal, refusal);
        // Holds for accepted amounts too: 2,500 is stored as 2500, but its field still shows the
        // comma.
        QCOMPARE(outcome.kept, amount);
        // For example, -1 expects an empty optional and 2500 expects an optional holding 2500.
        QCOMPARE(outcome.stored, stored < 0 ? std::nullopt : std::optional(stored));
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestAmountForms)

}  // namespace tst_amount_forms
#include "tst_amount_forms.moc"
