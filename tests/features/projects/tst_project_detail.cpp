/*
 * Tests the project page from stored records to displayed text: the detail presenter, the
 * milestone and scope-change lists with their forms, and the task, file, payment and time tabs.
 * Small helpers save records through the shared repos, then a model or presenter is pointed at the
 * project with setProjectUuid and its figures, rows or signals are read back. Later saves reach an
 * open model by themselves, which many tests use by writing after it is set up. Questions are
 * answered inside the asked signal, so a task that waits for the user can finish within the test.
 * The clock is pinned and the environment rebuilt around each test, because the repos are shared
 * by the whole program.
 */
#include "core/db/local_store.h"
#include "core/db/store_write_failure.h"
#include "core/finance/hourly_value.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/snack_host.h"
#include "features/projects/milestone_form_controller.h"
#include "features/projects/milestones_model.h"
#include "features/projects/project_detail_presenter.h"
#include "features/projects/project_figures.h"
#include "features/projects/project_tabs.h"
#include "features/projects/scope_changes_model.h"
#include "features/projects/scope_form_controller.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/text_layout.h"
#include "support/wait_for.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace tst_project_detail {

namespace {

// Test records take their uuids from small numbers, grouped by kind: 1 and 2 are projects, 10 to
// 12 scope changes, 20 to 24 payments, 30 the invoice, 40s entries, 50s tasks, 60s milestones and
// 70s files. 99 is used where no record may match.
const QString kProject = uuidOf(1);
const QString kOther = uuidOf(2);
// Local time, and the value DeviceClock returns during each test. The retainer test depends on
// this date lying in the month that began on 21 March.
const QDateTime kNow(QDate(2025, 4, 1), QTime(10, 0));

// The amount goes only into the field that belongs to the budget type and the other two stay 0, so
// a figure computed from the wrong field shows up as 0. project(BudgetType::hourly, 1000) has an
// hourly rate of 1000 and no budget or monthly fee.
Project project(BudgetType type = BudgetType::fixed, qint64 amount = 0) {
    Project p;
    p.uuid = kProject;
    p.title = QStringLiteral("Shop");
    p.budgetType = type;
    p.budgetAmount = type == BudgetType::fixed ? amount : 0;
    p.hourlyRate = type == BudgetType::hourly ? amount : 0;
    p.monthlyFee = type == BudgetType::retainer ? amount : 0;
    return p;
}

// Saves a payment, by default tied directly to kProject. Passing std::nullopt for the project
// together with an invoice uuid makes a payment that reaches the project through its invoice
// alone; the tests of received money depend on that difference.
void pay(int n, qint64 amount, const QDateTime& date, std::optional<QString> projectUuid = kProject,
         std::optional<QString> invoice = std::nullopt) {
    PaymentRecord r;
    r.uuid = uuidOf(n);
    r.amount = amount;
    r.date = date;
    r.projectUuid = projectUuid;
    r.invoiceUuid = invoice;
    paymentRecordsRepoProvider().save(r);
}

// The number also sets the start time, n hours before kNow, so a higher number is an older entry:
// entry 40 starts one hour after entry 41. The time tab test uses this for its row order and for
// the date in the title.
void entry(int n, qint64 seconds, bool billable = true, const QString& projectUuid = kProject,
           std::optional<QString> task = std::nullopt) {
    TimeEntry e;
    e.uuid = uuidOf(n);
    e.projectUuid = projectUuid;
    e.taskUuid = task;
    e.startedAt = kNow.addSecs(-3600 * n);
    e.durationSeconds = seconds;
    e.billable = billable;
    timeEntriesRepoProvider().save(e);
}

// Changes share the creation time kNow unless one is given, so a test that checks the newest-first
// order has to pass distinct times.
void change(int n, qint64 cost, ScopeStatus status, qint64 days = 0, QDateTime created = kNow) {
    ScopeChange c;
    c.uuid = uuidOf(n);
    c.projectUuid = kProject;
    c.title = QStringLiteral("Change %1").arg(n);
    c.extraCost = cost;
    c.extraDays = days;
    c.status = status;
    c.createdAt = created;
    scopeChangesRepoProvider().save(c);
}

// An empty title becomes "Task n". The creation time is the same for each task made here, so it
// cannot decide the order in the tab tests; status has to.
TaskItem task(int n, TaskStatus status, const QString& title = {},
              QList<TaskAttachment> files = {}) {
    TaskItem t;
    t.uuid = uuidOf(n);
    t.title = title.isEmpty() ? QStringLiteral("Task %1").arg(n) : title;
    t.projectUuid = kProject;
    t.status = status;
    t.attachments = files;
    t.createdAt = kNow;
    tasksRepoProvider().save(t);
    return t;
}

// The sort is passed explicitly and may leave gaps or repeat, which the ordering tests need. The
// returned copy lets a test change a field and save the record again under the same uuid.
Milestone milestone(int n, qint64 sort, qint64 amount = 0, const QString& projectUuid = kProject) {
    Milestone m;
    m.uuid = uuidOf(n);
    m.projectUuid = projectUuid;
    m.title = QStringLiteral("M%1").arg(n);
    m.amount = amount;
    m.sort = sort;
    milestonesRepoProvider().save(m);
    return m;
}

QString lineValue(const ProjectLineRows *rows, const QString& key) {
    const int row = rows->rowOf(key);
    return row < 0 ? QStringLiteral("<none>")
                   : rows->value(row, QStringLiteral("value")).toString();
}

// Looks up the currency word at call time, so the expected text follows the language in force when
// the comparison is made.
QString money(qint64 amount) {
    return Formats::money(amount) + u' ' + Localization::text("common.toman");
}

QStringList titlesOf(const std::vector<Milestone>& list) {
    QStringList out;
    for (const Milestone& m : list) out << m.title;
    return out;
}

// The milestone or scope-change list of the project (by its store table),
// showing the rows numbered in ns.
std::unique_ptr<ProjectPartRows> partRowsWith(const QString& table, std::initializer_list<int> ns) {
    // Milestones get rising sorts in the order of ns, so they are listed as given. Scope changes
    // made below share one creation time, so tests with several of them look records up by uuid,
    // not by row.
    if (table == QLatin1String(Milestone::kCollection)) {
        qint64 sort = 0;
        for (int n : ns) milestone(n, sort++);
        auto rows = std::make_unique<MilestonesModel>();
        rows->setProjectUuid(kProject);
        return rows;
    }
    for (int n : ns) change(n, 0, ScopeStatus::proposed);
    auto rows = std::make_unique<ScopeChangesModel>();
    rows->setProjectUuid(kProject);
    return rows;
}

// Reads the store itself and not a repo. A removed record can remain there with its deleted mark
// set, so finding a record is not enough to call it stored.
bool isStored(const QString& table, int n) {
    const auto record = LocalStore::record(table, uuidOf(n));
    return record && !record->deleted;
}

// Feeds the tests that must hold alike for both lists behind ProjectPartRows; each of them runs
// once per table.
void partTables() {
    QTest::addColumn<QString>("table");
    QTest::newRow("milestones") << QString::fromLatin1(Milestone::kCollection);
    QTest::newRow("scope changes") << QString::fromLatin1(ScopeChange::kCollection);
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data added supplies
// its rows. init() and cleanup() run around each row, so no row sees the records of the one
// before.
class TestProjectDetail : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        // The clock is pinned before the environment is built and released after it is torn down,
        // so whatever the environment does in between sees kNow.
        DeviceClock::setSourceForTesting([] { return kNow; });
        m_env = std::make_unique<FormEnv>();
    }
    void cleanup() {
        m_env.reset();
        // An empty source lifts the pinned time again, so the lambda set in init() does not
        // outlast the test.
        DeviceClock::setSourceForTesting({});
    }

    // The value is seconds times rate over 3600, rounded to a whole amount with halves going away
    // from zero: 5400 s at 1000 gives 1500, and 1800 s at 5 gives 2.5, which becomes 3.
    void billableValueRoundsHalvesAwayFromZero_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("value");
        QTest::newRow("an hour and a half") << qint64(5400) << qint64(1000) << qint64(1500);
        QTest::newRow("2.5 rounds up") << qint64(1800) << qint64(5) << qint64(3);
        // 1809 × 1000 / 3600 is exactly 502.5 and must give 503. Going through hours as a double
        // can land just below the half and give 502, so the rounding has to be done on whole
        // numbers.
        QTest::newRow("an exact half a double misses")
            << qint64(1809) << qint64(1000) << qint64(503);
        // 1799 / 3600 is about 0.4997, just short of the half, so it rounds down to 0.
        QTest::newRow("just under a half") << qint64(1) << qint64(1799) << qint64(0);
        // The sign is mirrored: -2.5 becomes -3, not -2.
        QTest::newRow("negative half") << qint64(-1800) << qint64(5) << qint64(-3);
        // The product does not fit in 64 bits, and neither does the quotient. The result has to
        // stop at the largest qint64 instead of wrapping to a negative amount.
        QTest::newRow("saturates") << std::numeric_limits<qint64>::max() << qint64(1'000'000)
                                   << std::numeric_limits<qint64>::max();
    }
    void billableValueRoundsHalvesAwayFromZero() {
        QFETCH(qint64, seconds);
        QFETCH(qint64, rate);
        QFETCH(qint64, value);
        QCOMPARE(billableValue(seconds, rate), value);
    }

    // 1 of 8 is 12.5 and rounds up to 13, while 1 of 3 rounds down to 33. 0 of 0 must give 0 and
    // not divide by zero, which is the case of a project without tasks.
    void progressRoundsToWholePercent() {
        QCOMPARE(roundedPercent(1, 8), qint64(13));
        QCOMPARE(roundedPercent(1, 3), qint64(33));
        QCOMPARE(roundedPercent(0, 0), qint64(0));
        QCOMPARE(roundedPercent(3, 3), qint64(100));
    }

    // Another project is stored, so the page must be empty because the uuid does not match and not
    // because there is nothing to find.
    void anUnknownUuidShowsTheEmptyPage() {
        projectsRepoProvider().save(project());
        ProjectDetailPresenter detail;
        detail.setProjectUuid(uuidOf(99));
        QVERIFY(!detail.found());
        QCOMPARE(detail.title(), QString());
        QCOMPARE(detail.moneyLines()->count(), 0);
        QVERIFY(!detail.showTerms());
    }

    void aDeletedProjectEmptiesTheOpenPage() {
        projectsRepoProvider().save(project());
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QVERIFY(detail.found());
        // The spy is attached after the page has loaded, so the single change counted below comes
        // from the removal alone.
        QSignalSpy changed(&detail, &ProjectDetailPresenter::changed);
        projectsRepoProvider().remove(kProject);
        QVERIFY(!detail.found());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(detail.moneyLines()->count(), 0);
    }

    // The contract total is the budget plus approved extra costs: 10,000,000 + 2,000,000 =
    // 12,000,000. The proposed 500,000 and the rejected 700,000 are left out.
    void fixedContractCountsOnlyApprovedChanges() {
        projectsRepoProvider().save(project(BudgetType::fixed, 10'000'000));
        change(10, 2'000'000, ScopeStatus::approved);
        change(11, 500'000, ScopeStatus::proposed);
        change(12, 700'000, ScopeStatus::rejected);
        // Paid above the contract total: the remaining stays at 0.
        pay(20, 13'000'000, kNow);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QCOMPARE(detail.figures().contractTotal, qint64(12'000'000));
        QCOMPARE(detail.figures().remaining, qint64(0));
        QCOMPARE(lineValue(detail.moneyLines(), "projects.contract_total"), money(12'000'000));
        QCOMPARE(lineValue(detail.moneyLines(), "projects.remaining"), money(0));
        // The billable value line belongs to hourly projects, so here it must be missing, not
        // shown as 0.
        QCOMPARE(lineValue(detail.moneyLines(), "projects.billable_value"), "<none>");
    }

    // Payments 20, 22 and 23 carry the project's uuid: 300,000 - 50,000 + 50,000 = 300,000
    // received, which leaves 700,000 of the 1,000,000 budget. Payment 24 belongs to the other
    // project.
    void receivedCountsOnlyTheProjectsOwnPayments() {
        projectsRepoProvider().save(project(BudgetType::fixed, 1'000'000));
        Invoice invoice;
        invoice.uuid = uuidOf(30);
        invoice.projectUuid = kProject;
        invoice.issueDate = kNow;
        invoicesRepoProvider().save(invoice);
        pay(20, 300'000, kNow);
        // Through an invoice of the project only: not received on the page.
        pay(21, 100'000, kNow, std::nullopt, invoice.uuid);
        // A transfer pair on this project adds nothing.
        pay(22, -50'000, kNow);
        pay(23, 50'000, kNow);
        pay(24, 999, kNow, kOther);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QCOMPARE(detail.figures().received, qint64(300'000));
        QCOMPARE(detail.figures().remaining, qint64(700'000));
        // The dossier's wider rule takes the invoice's payment too.
        const auto wider = paymentsForDossier(kProject, paymentRecordsRepoProvider().items(),
                                              invoicesRepoProvider().items());
        // Four payments here are 20, 21, 22 and 23, and the narrower rule below drops 21, which
        // names only the invoice. The two rules differ on purpose, so merging them would change
        // either the page or the dossier.
        QCOMPARE(wider.size(), std::size_t(4));
        QCOMPARE(paymentsOwnProject(kProject, paymentRecordsRepoProvider().items()).size(),
                 std::size_t(3));
    }

    // The last column tells whether the separate billable time line appears. It does so once some
    // tracked time is not billable, as with 600 of 4200 seconds; when all time is billable the
    // line is left out.
    void hourlyProjectsShowBillableLines_data() {
        QTest::addColumn<qint64>("billableSeconds");
        QTest::addColumn<qint64>("otherSeconds");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("billableLine");
        QTest::newRow("all billable")
            << qint64(5400) << qint64(0) << qint64(1000) << qint64(1500) << false;
        QTest::newRow("rounds up") << qint64(1800) << qint64(0) << qint64(5) << qint64(3) << false;
        QTest::newRow("exact half")
            << qint64(1809) << qint64(0) << qint64(1000) << qint64(503) << false;
        QTest::newRow("one not billable")
            << qint64(3600) << qint64(600) << qint64(1000) << qint64(1000) << true;
    }
    void hourlyProjectsShowBillableLines() {
        QFETCH(qint64, billableSeconds);
        QFETCH(qint64, otherSeconds);
        QFETCH(qint64, rate);
        QFETCH(qint64, value);
        QFETCH(bool, billableLine);
        projectsRepoProvider().save(project(BudgetType::hourly, rate));
        entry(40, billableSeconds);
        if (otherSeconds > 0) entry(41, otherSeconds, false);
        // A long entry on the other project, which must not enter the tracked time or the value.
        entry(42, 99'999, true, kOther);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QCOMPARE(detail.figures().billableValue, value);
        // An hourly project has no fixed budget, so its contract total is the billable value
        // itself.
        QCOMPARE(detail.figures().contractTotal, value);
        // Tracked time takes billable and other time together, 3600 + 600 = 4200 in the last row,
        // although only the billable part is priced.
        QCOMPARE(detail.figures().tracked, billableSeconds + otherSeconds);
        QCOMPARE(lineValue(detail.moneyLines(), "projects.billable_value"), money(value));
        QCOMPARE(detail.moneyLines()->rowOf("projects.billable_time") >= 0, billableLine);
    }

    void retainerCountsThisJalaliMonth() {
        // 2025-04-01 lies in the month that began on 2025-03-21.
        projectsRepoProvider().save(project(BudgetType::retainer, 5'000'000));
        // Noon on the last day of the previous month: counted in the total received but not in
        // this month.
        pay(20, 2'000'000, QDateTime(QDate(2025, 3, 20), QTime(12, 0)));
        // The first instant of the month, which has to be counted in it. This month then holds
        // 1,500,000 and 3,500,000 of the 5,000,000 fee is left; the total with the earlier payment
        // is also 3,500,000.
        pay(21, 1'500'000, QDateTime(QDate(2025, 3, 21), QTime(0, 0)));
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QCOMPARE(lineValue(detail.moneyLines(), "projects.received_this_month"), money(1'500'000));
        QCOMPARE(lineValue(detail.moneyLines(), "projects.remaining_this_month"), money(3'500'000));
        QCOMPARE(lineValue(detail.moneyLines(), "projects.received_total"), money(3'500'000));
        QCOMPARE(lineValue(detail.moneyLines(), "projects.contract_total"), "<none>");
        // Brings the month to 10,500,000, above the fee, so the remaining amount stops at 0
        // instead of going negative.
        pay(22, 9'000'000, kNow);
        QCOMPARE(lineValue(detail.moneyLines(), "projects.remaining_this_month"), money(0));
        // Refunded below nothing this month: the fee is left, as in the dossier.
        pay(23, -12'000'000, kNow);
        // 10,500,000 - 12,000,000 = -1,500,000. The received line shows the negative sum as it is,
        // while the remaining amount is held at the fee of 5,000,000 and does not grow to
        // 6,500,000.
        QCOMPARE(lineValue(detail.moneyLines(), "projects.received_this_month"), money(-1'500'000));
        QCOMPARE(lineValue(detail.moneyLines(), "projects.remaining_this_month"), money(5'000'000));
    }

    // Whether the card shows and how many chips exist are separate results. A retainer has no
    // chips and needs a scope text to show the card, while the other types have three chips and
    // show the card for a scope or for included revisions.
    void termsCardShowsWhenThereAreTerms_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<qint64>("revisions");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("chips");
        QTest::newRow("retainer, no scope, revisions")
            << int(BudgetType::retainer) << "" << qint64(2) << false << 0;
        QTest::newRow("retainer with scope")
            << int(BudgetType::retainer) << "Logo" << qint64(2) << true << 0;
        QTest::newRow("fixed, no scope, 2 revisions")
            << int(BudgetType::fixed) << "" << qint64(2) << true << 3;
        QTest::newRow("fixed, nothing") << int(BudgetType::fixed) << "" << qint64(0) << false << 3;
        QTest::newRow("hourly with scope, 0 revisions")
            << int(BudgetType::hourly) << "Logo" << qint64(0) << true << 3;
    }
    void termsCardShowsWhenThereAreTerms() {
        QFETCH(int, type);
        QFETCH(QString, scope);
        QFETCH(qint64, revisions);
        QFETCH(bool, shown);
        QFETCH(int, chips);
        Project p = project(BudgetType(type), 1000);
        p.scope = scope;
        p.revisionsIncluded = revisions;
        // The fee and the prepayment are set in each row, yet "fixed, nothing" stays hidden, so
        // these two alone do not bring up the card.
        p.extraRevisionFee = 200'000;
        p.prepaymentPercent = 30;
        projectsRepoProvider().save(p);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QCOMPARE(detail.showTerms(), shown);
        QCOMPARE(detail.termChips()->count(), chips);
    }

    // One percent sign, where the language writes it, after the label's colon.
    void termChipsAreWrittenInTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("revisions");
        QTest::addColumn<QString>("prepayment");
        QTest::newRow("en") << "en"
                            << "0"
                            << "Prepayment: 30%";
        QTest::newRow("fa") << "fa"
                            << "۰"
                            << "پیش‌پرداخت: ۳۰٪";
        QTest::newRow("tr") << "tr"
                            << "0"
                            << "Ön ödeme: %30";
        // The escapes are no-break spaces, before the colon and before the percent sign. Written
        // as escapes they can be told from plain spaces, which would make the comparison fail.
        QTest::newRow("fr") << "fr"
                            << "0" << QStringLiteral("Acompte\u00A0: 30\u00A0%");
    }
    void termChipsAreWrittenInTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, revisions);
        QFETCH(QString, prepayment);
        Project p = project();
        p.revisionsIncluded = 0;
        p.prepaymentPercent = 30;
        projectsRepoProvider().save(p);
        // The language is set before the presenter is created, so its chips are built in that
        // language from the start.
        localizationProvider().setLanguage(language);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        const auto *chips = detail.termChips();
        QCOMPARE(chips->value(chips->rowOf("projects.revisions_included"), "value").toString(),
                 revisions);
        QCOMPARE(chips->value(chips->rowOf("projects.prepayment_percent"), "label").toString(),
                 prepayment);
    }

    // A change's cost and days read with their "+" before the digits under fa,
    // not after them beside the unit word.
    void persianChangeLinesKeepTheirSignBeforeTheDigits() {
        projectsRepoProvider().save(project());
        change(10, 500'000, ScopeStatus::proposed, 5);
        localizationProvider().setLanguage(QStringLiteral("fa"));
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.rowCount(), 1);
        // Both texts are checked because each is put together with its own unit, the currency word
        // for the cost and the day word for the days. A failure prints the text itself.
        for (const char *role : {"costText", "daysText"}) {
            const QString text = model.value(0, QString::fromLatin1(role)).toString();
            QVERIFY2(signedAmountReadsRightToLeft(text), qPrintable(text));
        }
    }

    // The singular and plural unit words come from the language: 1 gives "+1 day" and 2 gives "+2
    // days". The plus sign is part of the text in each row.
    void changeDaysTakeTheLanguagesOneForm_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("en one") << "en" << qint64(1) << "+1 day";
        QTest::newRow("en two") << "en" << qint64(2) << "+2 days";
        QTest::newRow("tr one") << "tr" << qint64(1) << "+1 gün";
        QTest::newRow("fr one") << "fr" << qint64(1) << "+1 jour";
        QTest::newRow("fr two") << "fr" << qint64(2) << "+2 jours";
    }
    void changeDaysTakeTheLanguagesOneForm() {
        QFETCH(QString, language);
        QFETCH(qint64, days);
        QFETCH(QString, text);
        localizationProvider().setLanguage(language);
        projectsRepoProvider().save(project());
        change(10, 0, ScopeStatus::proposed, days);
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.value(0, "daysText").toString(), text);
    }

    // The tasks are saved after the page is open, so this also checks that the progress follows
    // the repo. 1 done of 8 is 0.125: the text rounds it to 13%, while progress() keeps the exact
    // fraction.
    void progressIsDoneOverAll() {
        projectsRepoProvider().save(project());
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        // No tasks yet: the text is 0%, not empty and not the result of a division by zero.
        QCOMPARE(detail.progressText(), QStringLiteral("0%"));
        task(50, TaskStatus::done);
        for (int n = 51; n < 58; ++n) task(n, TaskStatus::todo);
        QCOMPARE(detail.progressText(), QStringLiteral("13%"));
        QCOMPARE(detail.progress(), 1.0 / 8);
    }

    // A save in a shared repo reaches the open page whichever project it belongs to. The page has
    // to notice that its own figures did not change and stay silent, or each entry elsewhere would
    // redraw it.
    void anotherProjectsEntryChangesNothingShown() {
        projectsRepoProvider().save(project(BudgetType::hourly, 1000));
        entry(40, 3600);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QSignalSpy changed(&detail, &ProjectDetailPresenter::changed);
        QSignalSpy lines(detail.moneyLines(), &QAbstractItemModel::dataChanged);
        entry(41, 7200, true, kOther);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(lines.count(), 0);
        // An entry of the shown project does signal, once, which proves that the silence above is
        // not just a page that never updates.
        entry(42, 600);
        QCOMPARE(changed.count(), 1);
    }

    void deleteAsksClosesAndUndoes() {
        projectsRepoProvider().save(project());
        task(50, TaskStatus::todo);
        milestone(60, 0);
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        QString asked;
        // The answer is given inside the signal, while deleteTask() is waiting for it. Without an
        // answer the wait below would not end with a deletion.
        connect(detail.question(), &ViewQuestion::asked, this,
                [&](const QString& message, bool destructive) {
                    asked = message;
                    QVERIFY(destructive);
                    detail.question()->answer(true);
                });
        QSignalSpy closed(&detail, &ProjectDetailPresenter::closeRequested);
        QSignalSpy deleted(&detail, &ProjectDetailPresenter::deleted);
        m_env->mark();
        QVERIFY(waitForTask(detail.deleteTask()));
        QVERIFY(asked.contains(Localization::text("common.confirm_delete").left(6)));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!projectsRepoProvider().byUuid(kProject));
        // The tasks go with the project, and the undo further down has to bring back the task and
        // the milestone as well as the project itself.
        QCOMPARE(tasksRepoProvider().count(), 0);
        QCOMPARE(deleted.count(), 1);
        // The signal hands over the undo as a raw pointer, and whoever receives it owns it. The
        // test takes it into a unique_ptr so that it is freed even when a later check fails.
        std::unique_ptr<DeletionUndo> undo(deleted.at(0).at(0).value<DeletionUndo *>());
        QVERIFY(undo);
        undo->restore();
        // A second undo must not save the records twice.
        undo->restore();
        // restore() may finish after it returns, so the check is repeated while events run instead
        // of being made once.
        QTRY_VERIFY(projectsRepoProvider().byUuid(kProject).has_value());
        QTRY_COMPARE(tasksRepoProvider().count(), 1);
        QCOMPARE(milestonesRepoProvider().count(), 1);
        QVERIFY(detail.found());
    }

    // Answering no makes the task end with false, and neither the close request nor the deleted
    // signal may follow. A close alone would already take the user off a page that still exists.
    void aDeclinedDeleteKeepsEverything() {
        projectsRepoProvider().save(project());
        ProjectDetailPresenter detail;
        detail.setProjectUuid(kProject);
        connect(detail.question(), &ViewQuestion::asked, this,
                [&] { detail.question()->answer(false); });
        QSignalSpy closed(&detail, &ProjectDetailPresenter::closeRequested);
        QSignalSpy deleted(&detail, &ProjectDetailPresenter::deleted);
        QVERIFY(!waitForTask(detail.deleteTask()));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(deleted.count(), 0);
        QVERIFY(projectsRepoProvider().byUuid(kProject));
    }

    // Milestones

    void newMilestonesGoLast_data() {
        QTest::addColumn<QList<qint64>>("sorts");
        QTest::addColumn<qint64>("next");
        QTest::newRow("none") << QList<qint64>{} << qint64(0);
        QTest::newRow("0, 1 and 5") << QList<qint64>{0, 1, 5} << qint64(6);
    }
    void newMilestonesGoLast() {
        QFETCH(QList<qint64>, sorts);
        QFETCH(qint64, next);
        projectsRepoProvider().save(project());
        int n = 60;
        for (qint64 s : sorts) milestone(n++, s);
        // A high sort in another project must not be taken into account; with it the new milestone
        // would get 41.
        milestone(90, 40, 0, kOther);
        MilestoneFormController form;
        form.setProjectUuid(kProject);
        // The form trims the name and accepts the amount with its group separators, so the saved
        // record holds "Design" and 2,500,000.
        form.setName(QStringLiteral("  Design  "));
        form.setAmount(QStringLiteral("2,500,000"));
        QVERIFY(form.save());
        const auto saved = milestonesRepoProvider().byUuid(form.newUuid());
        QVERIFY(saved);
        QCOMPARE(saved->sort, next);
        QCOMPARE(saved->title, QStringLiteral("Design"));
        QCOMPARE(saved->amount, qint64(2'500'000));
        QCOMPARE(saved->status, MilestoneStatus::pending);
        // A second tap while the sheet closes writes nothing more.
        QVERIFY(!form.save());
        // The milestones made from sorts, the one of the other project and a single new one.
        QCOMPARE(milestonesRepoProvider().count(), int(sorts.size()) + 2);
    }

    // After a move the sorts are numbered from 0 without gaps, and only milestones whose number
    // changed are saved. In "gaps close", M62 goes from 5 to 1 and M61 from 1 to 2 while M60 keeps
    // 0, so there are 2 writes. The target is the row's final place: 2 is the end of three rows.
    void dragsWriteOnlyChangedSorts_data() {
        QTest::addColumn<QList<qint64>>("sorts");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("writes");
        QTest::newRow("A to the end")
            << QList<qint64>{0, 1, 2} << 0 << 2 << QStringList{"M61", "M62", "M60"} << 3;
        QTest::newRow("C to the top")
            << QList<qint64>{0, 1, 2} << 2 << 0 << QStringList{"M62", "M60", "M61"} << 3;
        QTest::newRow("B below C")
            << QList<qint64>{0, 1, 2} << 1 << 2 << QStringList{"M60", "M62", "M61"} << 2;
        QTest::newRow("gaps close")
            << QList<qint64>{0, 1, 5} << 2 << 1 << QStringList{"M60", "M62", "M61"} << 2;
    }
    void dragsWriteOnlyChangedSorts() {
        QFETCH(QList<qint64>, sorts);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        QFETCH(int, writes);
        projectsRepoProvider().save(project());
        for (int i = 0; i < sorts.size(); ++i) milestone(60 + i, sorts[i]);
        MilestonesModel model;
        model.setProjectUuid(kProject);
        // Each save of a milestone emits itemsChanged once, so the count of signals stands for the
        // number of writes.
        QSignalSpy saves(&milestonesRepoProvider(), &RecordRepoModel::itemsChanged);
        // The preview is what the list shows during a drag and must not touch the store, or a
        // single drag would cause a string of writes.
        model.previewMove(from, to);
        QCOMPARE(saves.count(), 0);
        // Takes the same from and to as the preview, both counted in the stored order. The move
        // must not be applied on top of the previewed one: B below C done twice would end where it
        // began.
        model.reorder(from, to);
        QCOMPARE(saves.count(), writes);
        QCOMPARE(titlesOf(model.shown()), order);
        for (int i = 0; i < int(model.shown().size()); ++i)
            QCOMPARE(model.shown()[std::size_t(i)].sort, qint64(i));
        QCOMPARE(model.value(0, "title").toString(), order.front());
        QCOMPARE(model.value(0, "number").toString(), QStringLiteral("1"));
    }

    // Two milestones can hold the same sort, and then the uuid decides, so the order does not
    // depend on which was saved first. M62 is stored before M61 here but is listed after it.
    void equalSortsOrderByUuid() {
        milestone(62, 0);
        milestone(61, 0);
        milestone(60, 1);
        QCOMPARE(titlesOf(sortedMilestones(kProject, milestonesRepoProvider().items())),
                 (QStringList{"M61", "M62", "M60"}));
    }

    // The milestones have to add up to the budget plus approved changes, here 9,000,000 +
    // 1,000,000 = 10,000,000. 4,000,000 + 6,000,000 matches, while 4,000,000 + 5,000,000 equals
    // the bare budget and is therefore wrong. The proposed 300,000 does not count.
    void sumCheckOfAFixedBudget_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("ok");
        QTest::newRow("adds up with the approved change")
            << int(BudgetType::fixed) << qint64(9'000'000) << QList<qint64>{4'000'000, 6'000'000}
            << true << true;
        QTest::newRow("misses the approved change")
            << int(BudgetType::fixed) << qint64(9'000'000) << QList<qint64>{4'000'000, 5'000'000}
            << true << false;
        QTest::newRow("hourly has none")
            << int(BudgetType::hourly) << qint64(9'000'000) << QList<qint64>{1} << false << false;
        QTest::newRow("no milestones, no check")
            << int(BudgetType::fixed) << qint64(9'000'000) << QList<qint64>{} << false << false;
    }
    void sumCheckOfAFixedBudget() {
        QFETCH(int, type);
        QFETCH(qint64, budget);
        QFETCH(QList<qint64>, amounts);
        QFETCH(bool, shown);
        QFETCH(bool, ok);
        projectsRepoProvider().save(project(BudgetType(type), budget));
        change(10, 1'000'000, ScopeStatus::approved);
        change(11, 300'000, ScopeStatus::proposed);
        for (int i = 0; i < amounts.size(); ++i) milestone(60 + i, i, amounts[i]);
        MilestonesModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.showSumCheck(), shown);
        // When no check is shown, its result has no meaning and the ok column is only a filler.
        if (!shown) return;
        QCOMPARE(model.sumOk(), ok);
        if (ok)
            QCOMPARE(model.sumText(), Localization::text("milestones.sum_ok"));
        else
            QVERIFY(model.sumText().contains(Formats::money(10'000'000)));
    }

    // The check depends on there being a milestone, not on the amounts: a sum of 0 against a
    // budget of 0 is shown and counts as correct.
    void aZeroBudgetWithZeroMilestonesAddsUp() {
        projectsRepoProvider().save(project(BudgetType::fixed, 0));
        milestone(60, 0, 0);
        MilestonesModel model;
        model.setProjectUuid(kProject);
        QVERIFY(model.showSumCheck());
        QVERIFY(model.sumOk());
    }

    // The question asks whether to record the income, and comes only when there is an amount to
    // record. The status becomes paid whatever the answer; the answer decides only whether the
    // form is opened.
    void advancingToPaidOffersTheIncomeForm_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("opened");
        QTest::newRow("amount 0 asks nothing") << qint64(0) << true << 0 << 0;
        QTest::newRow("yes opens the form") << qint64(2'500'000) << true << 1 << 1;
        QTest::newRow("no stays paid") << qint64(2'500'000) << false << 1 << 0;
    }
    void advancingToPaidOffersTheIncomeForm() {
        QFETCH(qint64, amount);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(int, opened);
        projectsRepoProvider().save(project());
        Milestone m = milestone(60, 0, amount);
        // Approved is the step just before paid, so a single advance reaches the question.
        m.status = MilestoneStatus::approved;
        milestonesRepoProvider().save(m);
        MilestonesModel model;
        model.setProjectUuid(kProject);
        int questions = 0;
        connect(model.question(), &ViewQuestion::asked, this, [&] {
            ++questions;
            model.question()->answer(answer);
        });
        QSignalSpy income(&model, &MilestonesModel::incomeFormRequested);
        waitForTask(model.advanceTask(m.uuid));
        QCOMPARE(milestonesRepoProvider().byUuid(m.uuid)->status, MilestoneStatus::paid);
        QCOMPARE(questions, asked);
        QCOMPARE(income.count(), opened);
        // The request carries the project's uuid, so the form can open for the right project.
        if (opened) QCOMPARE(income.front().front().toString(), kProject);
        QVERIFY(!model.value(0, "canAdvance").toBool());
        // Paid is the end: another advance writes nothing.
        QSignalSpy saves(&milestonesRepoProvider(), &RecordRepoModel::itemsChanged);
        waitForTask(model.advanceTask(m.uuid));
        QCOMPARE(saves.count(), 0);
    }

    // The row may still be on screen when its milestone goes away. Advancing must look the record
    // up again and stop, since saving an old copy would bring the deleted milestone back.
    void advanceSkipsAMilestoneDeletedMeanwhile() {
        projectsRepoProvider().save(project());
        const Milestone m = milestone(60, 0);
        MilestonesModel model;
        model.setProjectUuid(kProject);
        milestonesRepoProvider().remove(m.uuid);
        waitForTask(model.advanceTask(m.uuid));
        QVERIFY(!milestonesRepoProvider().byUuid(m.uuid));
    }

    // Editing must change only what the form shows. The due date is cleared by an invalid QVariant
    // and saved as no date, while the sort 3 and the status delivered have to survive, although a
    // new milestone would get other values.
    void aClearedDueDateIsWrittenAsNone() {
        Milestone m = milestone(60, 3, 100);
        m.dueDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
        m.status = MilestoneStatus::delivered;
        milestonesRepoProvider().save(m);
        MilestoneFormController form;
        form.setExisting(m.uuid);
        QCOMPARE(form.name(), m.title);
        QVERIFY(form.dueDate().isValid());
        form.setDueDate(QVariant());
        QVERIFY(form.save());
        const auto saved = milestonesRepoProvider().byUuid(m.uuid);
        QVERIFY(!saved->dueDate);
        QCOMPARE(saved->sort, qint64(3));
        QCOMPARE(saved->status, MilestoneStatus::delivered);
    }

    // The name is judged after trimming, so blanks count as empty. The form must not stay busy
    // after a refusal, or the user could not correct the name and save again.
    void aBlankMilestoneNameWritesNothing() {
        MilestoneFormController form;
        ReportSpy reports(&form);
        form.setProjectUuid(kProject);
        form.setName(QStringLiteral("   "));
        QVERIFY(!form.save());
        QCOMPARE(reports.failure(), QStringLiteral("validation.title_required"));
        QCOMPARE(milestonesRepoProvider().count(), 0);
        QVERIFY(!form.busy());
    }

    // "1500.5" is refused as it stands, never read as 15,005.
    void aMilestoneAmountWithAFractionWritesNothing() {
        MilestoneFormController form;
        ReportSpy reports(&form);
        form.setProjectUuid(kProject);
        form.setName(QStringLiteral("Design"));
        // The comma is a group separator and is accepted, but the point makes it a fraction.
        // Dropping both as separators would turn 1,500.5 into 15005.
        form.setAmount(QStringLiteral("1,500.5"));
        QVERIFY(!form.save());
        QCOMPARE(reports.failure(), QStringLiteral("common.whole_number_only"));
        QCOMPARE(milestonesRepoProvider().count(), 0);
    }

    // Scope changes

    void dueDatesMoveByCalendarDays_data() {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QDate>("moved");
        QTest::newRow("across a month") << QDate(2025, 3, 28) << qint64(5) << QDate(2025, 4, 2);
        QTest::newRow("across a year") << QDate(2024, 12, 30) << qint64(5) << QDate(2025, 1, 4);
        QTest::newRow("a leap day") << QDate(2024, 2, 27) << qint64(3) << QDate(2024, 3, 1);
    }
    void dueDatesMoveByCalendarDays() {
        QFETCH(QDate, due);
        QFETCH(qint64, days);
        QFETCH(QDate, moved);
        Project p = project();
        p.dueDate = due.startOfDay();
        projectsRepoProvider().save(p);
        change(10, 0, ScopeStatus::proposed, days);
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        QString asked;
        // Approving waits for this answer before the due date is moved. The message has to name
        // the number of days so the user knows what is agreed to.
        connect(model.question(), &ViewQuestion::asked, this, [&](const QString& message) {
            asked = message;
            model.question()->answer(true);
        });
        waitForTask(model.approveTask(uuidOf(10)));
        QVERIFY(asked.contains(QString::number(days)));
        QCOMPARE(projectsRepoProvider().byUuid(kProject)->dueDate, moved.startOfDay());
        QCOMPARE(scopeChangesRepoProvider().byUuid(uuidOf(10))->status, ScopeStatus::approved);
        // One row also checks the stored form: local time with milliseconds and without a zone, so
        // the same calendar day is read back elsewhere.
        if (due == QDate(2025, 3, 28)) {
            const auto stored = LocalStore::record(QStringLiteral("projects"), kProject);
            QCOMPARE(QString::fromStdString(stored->payload["due_date"].get<std::string>()),
                     QStringLiteral("2025-04-02T00:00:00.000"));
        }
    }

    // There is nothing to ask when the change adds no days or the project has no date to move. The
    // change is then approved at once and the due date stays as it was, including staying unset.
    void noQuestionWithoutDaysOrDueDate_data() {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("hasDue");
        QTest::newRow("0 days") << qint64(0) << true;
        QTest::newRow("no due date") << qint64(5) << false;
    }
    void noQuestionWithoutDaysOrDueDate() {
        QFETCH(qint64, days);
        QFETCH(bool, hasDue);
        Project p = project();
        if (hasDue) p.dueDate = QDate(2025, 3, 28).startOfDay();
        projectsRepoProvider().save(p);
        change(10, 0, ScopeStatus::proposed, days);
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        int questions = 0;
        connect(model.question(), &ViewQuestion::asked, this, [&] { ++questions; });
        waitForTask(model.approveTask(uuidOf(10)));
        QCOMPARE(questions, 0);
        QCOMPARE(scopeChangesRepoProvider().byUuid(uuidOf(10))->status, ScopeStatus::approved);
        QCOMPARE(projectsRepoProvider().byUuid(kProject)->dueDate, p.dueDate);
    }

    // The project can be removed between the question and the answer. The approval must look it up
    // again, because saving the copy read before the question would undo the deletion.
    void aProjectDeletedWhileAskedStaysDeleted() {
        Project p = project();
        p.dueDate = QDate(2025, 3, 28).startOfDay();
        projectsRepoProvider().save(p);
        change(10, 0, ScopeStatus::proposed, 5);
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        connect(model.question(), &ViewQuestion::asked, this, [&] {
            projectsRepoProvider().remove(kProject);
            model.question()->answer(true);
        });
        waitForTask(model.approveTask(uuidOf(10)));
        QVERIFY(!projectsRepoProvider().byUuid(kProject));
        // The store keeps the removed project as a record marked deleted, and that mark must still
        // be there after the approval.
        QVERIFY(LocalStore::record(QStringLiteral("projects"), kProject)->deleted);
    }

    void aHugeSyncedDayCountLeavesTheDueDate() {
        Project p = project();
        p.dueDate = QDate(2025, 3, 28).startOfDay();
        projectsRepoProvider().save(p);
        // Adding this many days would leave the range a date can hold. The due date must then stay
        // as it is and not become invalid or empty, even though the user said yes.
        change(10, 0, ScopeStatus::proposed, std::numeric_limits<qint64>::max() / 2);
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        connect(model.question(), &ViewQuestion::asked, this,
                [&] { model.question()->answer(true); });
        waitForTask(model.approveTask(uuidOf(10)));
        QCOMPARE(projectsRepoProvider().byUuid(kProject)->dueDate, p.dueDate);
    }

    // A decision is final: neither approving nor rejecting touches a change that is already
    // rejected, and nothing is saved, so no needless write occurs.
    void onlyAProposedChangeMoves() {
        projectsRepoProvider().save(project());
        change(10, 100, ScopeStatus::rejected);
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        QSignalSpy saves(&scopeChangesRepoProvider(), &RecordRepoModel::itemsChanged);
        waitForTask(model.approveTask(uuidOf(10)));
        model.reject(uuidOf(10));
        QCOMPARE(saves.count(), 0);
        QCOMPARE(scopeChangesRepoProvider().byUuid(uuidOf(10))->status, ScopeStatus::rejected);
    }

    // Creation times give the order 11, 10, 12, whatever the order of saving or the status. Cost
    // and days that are 0 give empty texts, so no "+0" is shown.
    void newestFirstWithWarningAndChips() {
        projectsRepoProvider().save(project());
        change(10, 0, ScopeStatus::approved, 3, kNow.addSecs(-60));
        change(11, 1'500'000, ScopeStatus::proposed, 0, kNow);
        change(12, 1'500'000, ScopeStatus::rejected, 3, kNow.addSecs(-120));
        ScopeChangesModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.value(0, "uuid").toString(), uuidOf(11));
        QCOMPARE(model.value(1, "uuid").toString(), uuidOf(10));
        QVERIFY(model.showWarning());
        QCOMPARE(model.value(0, "costText").toString(), u'+' + money(1'500'000));
        QCOMPARE(model.value(0, "daysText").toString(), QString());
        QCOMPARE(model.value(1, "costText").toString(), QString());
        QCOMPARE(model.value(1, "daysText").toString(), QStringLiteral("+3 days"));
        // A rejected change still shows what it would have cost.
        QVERIFY(!model.value(2, "costText").toString().isEmpty());
        // Change 11 was the only proposed one, so the warning goes away with it. It stays in row
        // 0, because the order does not depend on the status.
        model.reject(uuidOf(11));
        QVERIFY(!model.showWarning());
        QVERIFY(!model.value(0, "proposed").toBool());
    }

    // Digits of another script are understood whatever the language, and the field shows them in
    // the digits of the current language: Persian 12 becomes "12" under en, and a Latin 12 turns
    // Persian under fa. Input is cut to its first four digits, so 123456 leaves 1234, and an empty
    // field counts as 0 days.
    void theScopeFormReadsDaysInAnyScript_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<qint64>("days");
        QTest::newRow("empty") << "en"
                               << ""
                               << "" << qint64(0);
        QTest::newRow("Persian") << "en"
                                 << "۱۲"
                                 << "12" << qint64(12);
        QTest::newRow("four digits at most") << "en"
                                             << "123456"
                                             << "1234" << qint64(1234);
        // Under fa in Persian digits, as the cost beside it.
        QTest::newRow("fa, Latin typed") << "fa"
                                         << "12"
                                         << "۱۲" << qint64(12);
    }
    void theScopeFormReadsDaysInAnyScript() {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(qint64, days);
        localizationProvider().setLanguage(language);
        ScopeFormController form;
        form.setProjectUuid(kProject);
        form.setName(QStringLiteral(" Extra page "));
        form.setDescription(QStringLiteral(" more "));
        form.setExtraDays(typed);
        QCOMPARE(form.extraDays(), kept);
        QVERIFY(form.save());
        // The second save stands for a double tap and must not store another change.
        QVERIFY(!form.save());
        QCOMPARE(scopeChangesRepoProvider().count(), 1);
        const auto saved = scopeChangesRepoProvider().byUuid(form.newUuid());
        QCOMPARE(saved->extraDays, days);
        QCOMPARE(saved->title, QStringLiteral("Extra page"));
        QCOMPARE(saved->description, QStringLiteral("more"));
        QCOMPARE(saved->status, ScopeStatus::proposed);
        // The creation time comes from the device clock, which is pinned, so it can be compared
        // exactly.
        QCOMPARE(saved->createdAt, kNow);
    }

    // Deleting a milestone or a scope change

    void aPartRowGoesOnlyAfterTheDeleteQuestion_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("yes");
        for (const char *table : {Milestone::kCollection, ScopeChange::kCollection}) {
            // addRow() formats the row's name like printf, which gives four distinct names from
            // two tables and two answers.
            QTest::addRow("%s, yes", table) << QString::fromLatin1(table) << true;
            QTest::addRow("%s, no", table) << QString::fromLatin1(table) << false;
        }
    }
    void aPartRowGoesOnlyAfterTheDeleteQuestion() {
        QFETCH(QString, table);
        QFETCH(bool, yes);
        projectsRepoProvider().save(project());
        auto rows = partRowsWith(table, {60, 61});
        QStringList asked;
        connect(rows->question(), &ViewQuestion::asked, this,
                [&](const QString& message, bool destructive) {
                    asked << message;
                    QVERIFY(destructive);
                    // At the moment of asking the record must still be stored: nothing may be
                    // deleted ahead of the answer.
                    QVERIFY(isStored(table, 60));
                    rows->question()->answer(yes);
                });
        QSignalSpy deleted(rows.get(), &ProjectPartRows::deleted);
        QCOMPARE(waitForTask(rows->deleteTask(uuidOf(60))), yes);
        QCOMPARE(asked, QStringList{Localization::text("common.confirm_delete")});
        QCOMPARE(isStored(table, 60), !yes);
        QVERIFY(isStored(table, 61));
        QCOMPARE(rows->count(), yes ? 1 : 2);
        // The undo a view would take and own.
        QCOMPARE(deleted.count(), yes ? 1 : 0);
        // The spy holds just the pointer and does not own the undo, so the test has to free it as
        // a view would.
        if (yes) delete deleted.at(0).at(0).value<DeletionUndo *>();
    }

    // After the undo, the record must be back in the store and the open list must show it again
    // without being reloaded.
    void aDeletedPartRowComesBackByItsUndo_data() { partTables(); }
    void aDeletedPartRowComesBackByItsUndo() {
        QFETCH(QString, table);
        projectsRepoProvider().save(project());
        auto rows = partRowsWith(table, {60});
        connect(rows->question(), &ViewQuestion::asked, this,
                [&] { rows->question()->answer(true); });
        QSignalSpy deleted(rows.get(), &ProjectPartRows::deleted);
        QVERIFY(waitForTask(rows->deleteTask(uuidOf(60))));
        QVERIFY(!isStored(table, 60));
        QCOMPARE(rows->count(), 0);
        QCOMPARE(deleted.count(), 1);
        std::unique_ptr<DeletionUndo> undo(deleted.at(0).at(0).value<DeletionUndo *>());
        QVERIFY(undo);
        undo->restore();
        QTRY_VERIFY(isStored(table, 60));
        QCOMPARE(rows->count(), 1);
    }

    void aSecondDeleteWhileAskedAsksNothing_data() { partTables(); }
    void aSecondDeleteWhileAskedAsksNothing() {
        QFETCH(QString, table);
        projectsRepoProvider().save(project());
        auto rows = partRowsWith(table, {60, 61});
        QSignalSpy asked(rows->question(), &ViewQuestion::asked);
        QSignalSpy deleted(rows.get(), &ProjectPartRows::deleted);
        // Starts the first delete without waiting and leaves its question open, which is the state
        // the second delete has to meet.
        rows->askDelete(uuidOf(60));
        QCOMPARE(asked.count(), 1);
        // The second delete ends at once with false. A question of its own would leave one answer
        // to serve two rows, and a yes meant for 60 could then remove 61.
        QVERIFY(!waitForTask(rows->deleteTask(uuidOf(61))));
        QCOMPARE(asked.count(), 1);
        rows->question()->answer(true);
        QTRY_VERIFY(!isStored(table, 60));
        QVERIFY(isStored(table, 61));
        // One undo, for the first delete only; a view would take and own it.
        QCOMPARE(deleted.count(), 1);
        delete deleted.at(0).at(0).value<DeletionUndo *>();
    }

    void aPartRowDeletedWhileAskedIsLeftAlone_data() { partTables(); }
    void aPartRowDeletedWhileAskedIsLeftAlone() {
        QFETCH(QString, table);
        projectsRepoProvider().save(project());
        auto rows = partRowsWith(table, {60});
        ReportSpy reports(rows.get());
        connect(rows->question(), &ViewQuestion::asked, this, [&] {
            // Deleted on another device meanwhile.
            if (table == QLatin1String(Milestone::kCollection))
                milestonesRepoProvider().remove(uuidOf(60));
            else
                scopeChangesRepoProvider().remove(uuidOf(60));
            rows->question()->answer(true);
        });
        QSignalSpy deleted(rows.get(), &ProjectPartRows::deleted);
        // The task reports that it deleted nothing, but this is not an error to show: the row is
        // gone, as the user wanted.
        QVERIFY(!waitForTask(rows->deleteTask(uuidOf(60))));
        QCOMPARE(reports.failures(), 0);
        // No undo that would bring back what the other device deleted.
        QCOMPARE(deleted.count(), 0);
    }

    void aFailedPartDeleteKeepsTheRowAndSaysSo_data() { partTables(); }
    void aFailedPartDeleteKeepsTheRowAndSaysSo() {
        QFETCH(QString, table);
        projectsRepoProvider().save(project());
        auto rows = partRowsWith(table, {60});
        ReportSpy reports(rows.get());
        connect(rows->question(), &ViewQuestion::asked, this, [&] {
            // Armed inside the handler, after the project and the row have been saved. Armed
            // earlier, the failure could hit one of those saves instead of the delete.
            failStoreWriteForTesting(1);
            rows->question()->answer(true);
        });
        // Qt Test fails the test if this message does not appear, so the line also checks that the
        // failure is logged.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^project part delete failed: ")));
        QVERIFY(!waitForTask(rows->deleteTask(uuidOf(60))));
        // Switches the failure off again, so a write that did not use it up cannot fail in a later
        // test.
        failStoreWriteForTesting(0);
        QCOMPARE(reports.failure(), QStringLiteral("common.delete_failed"));
        QVERIFY(isStored(table, 60));
        QCOMPARE(rows->count(), 1);
    }

    // An ordinary question adds no options to the dialog; a destructive one is marked as such and
    // gets the delete label on its action button.
    void aQuestionsDialogOffersDeleteOnlyWhenDestructive() {
        ViewQuestion question;
        QCOMPARE(question.dialogOptions(false), QVariantMap());
        const QVariantMap options = question.dialogOptions(true);
        QCOMPARE(options.value(QStringLiteral("destructive")), QVariant(true));
        QCOMPARE(options.value(QStringLiteral("actionLabel")).toString(),
                 Localization::text("common.delete"));
    }

    void theScopeFormRefusesFractionalDays() {
        ScopeFormController form;
        form.setProjectUuid(kProject);
        form.setName(QStringLiteral("Extra page"));
        // One and a half in Persian digits with the Persian decimal separator. The digits are
        // turned into Latin ones, but the separator is kept, so save() can still see the fraction
        // and refuse it.
        form.setExtraDays(QStringLiteral("۱٫۵"));
        // The separator stays in sight instead of making 15 days.
        QCOMPARE(form.extraDays(), QStringLiteral("1٫5"));
        QSignalSpy failed(&form, &ScopeFormController::failed);
        QVERIFY(!form.save());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.whole_number_only"));
        QCOMPARE(scopeChangesRepoProvider().count(), 0);
    }

    // Tabs

    void tasksListNotDoneFirst() {
        task(50, TaskStatus::done);
        task(51, TaskStatus::done);
        task(52, TaskStatus::doing);
        ProjectTasksModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.value(0, "uuid").toString(), uuidOf(52));
        QCOMPARE(model.value(1, "uuid").toString(), uuidOf(50));
        QCOMPARE(model.value(2, "uuid").toString(), uuidOf(51));
        // Saved last but listed second, behind the open task 52 and ahead of the finished ones, so
        // the open model sorts a new task in and does not append it.
        task(53, TaskStatus::todo);
        QCOMPARE(model.value(1, "uuid").toString(), uuidOf(53));
    }

    void filesListOpenTasksFirstWithTheirSize_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("size");
        QTest::newRow("en") << "en"
                            << "1.5 MB";
        QTest::newRow("fa") << "fa"
                            << "۱٫۵ MB";
    }
    void filesListOpenTasksFirstWithTheirSize() {
        QFETCH(QString, language);
        QFETCH(QString, size);
        localizationProvider().setLanguage(language);
        const auto file = [](int n, qint64 bytes) {
            TaskAttachment a;
            a.uuid = uuidOf(n);
            a.name = QStringLiteral("f%1.pdf").arg(n);
            a.size = bytes;
            return a;
        };
        // The finished task is saved first, yet its file must come last, since files follow the
        // order of their tasks with open ones first. The three sizes add up to 1,548,576 bytes,
        // which the summary gives as 1.5 MB.
        task(50, TaskStatus::done, "A done", {file(70, 48'576)});
        task(51, TaskStatus::todo, "B open", {file(71, 1'000'000), file(72, 500'000)});
        ProjectFilesModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.value(0, "uuid").toString(), uuidOf(71));
        QCOMPARE(model.value(1, "uuid").toString(), uuidOf(72));
        // The caption of a file is the title of the task it is attached to.
        QCOMPARE(model.value(2, "caption").toString(), QStringLiteral("A done"));
        QVERIFY(model.summary().contains(size));
        QVERIFY(model.summary().contains(Formats::number(3)));
    }

    void moneyTabTakesOnlyOwnPaymentsNewestFirst() {
        pay(20, 100, kNow.addDays(-2));
        pay(21, 200, kNow);
        // This payment names an invoice but no project, so the tab leaves it out, as the received
        // figure on the page does.
        pay(22, 300, kNow, std::nullopt, uuidOf(30));
        ProjectPaymentsModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.value(0, "uuid").toString(), uuidOf(21));
    }

    void timeTabNamesLiveTasksOnly() {
        task(50, TaskStatus::todo, "Logo");
        entry(40, 600, true, kProject, uuidOf(50));
        // Refers to a task that is not stored. The entry still counts towards the total, as does
        // its time although it is not billable: 600 + 1200 = 1800.
        entry(41, 1200, false, kProject, uuidOf(99));
        ProjectTimeModel model;
        model.setProjectUuid(kProject);
        QCOMPARE(model.total(), qint64(1800));
        QVERIFY(model.value(0, "subtitle").toString().startsWith(QStringLiteral("Logo \u00B7 ")));
        // A single separator means that the subtitle has no task part; with a task name in front
        // there would be one more.
        QCOMPARE(model.value(1, "subtitle").toString().count(QStringLiteral(" \u00B7 ")), 1);
        // Without a note the entry is titled with its start date.
        QCOMPARE(model.value(1, "title").toString(), Formats::date(kNow.addSecs(-3600 * 41)));
        // Removing the task must drop its name from the open list, though the entry still holds
        // the task's uuid.
        tasksRepoProvider().remove(uuidOf(50));
        QCOMPARE(model.value(0, "subtitle").toString().count(QStringLiteral(" \u00B7 ")), 1);
    }

  private:
    // Held by pointer so that init() can build a fresh one and cleanup() can destroy it at a set
    // moment, before the clock is released.
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestProjectDetail)

}  // namespace tst_project_detail
#include "tst_project_detail.moc"
