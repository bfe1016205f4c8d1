/*
 * Drives ProjectFormController the way the project page would: fields are set as typed text,
 * saveTask is awaited, and the outcome is read from the form's signals and from the projects
 * repository. A refused save emits failed with a message key, writes nothing and leaves the input
 * in place. Closing an open project with pending work goes through confirmRequested, and the save
 * continues only once answerConfirm is called. Other tests change clients, projects or the store
 * while the form is open. Every test runs in a fresh FormEnv, so records from one do not reach the
 * next.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/utils/formats.h"
#include "features/projects/project_form_controller.h"
#include "support/fake_local_notifications.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_project_form {

namespace {

const QString kProject = uuidOf(1);
const QString kClient = uuidOf(2);
const QDateTime kStart(QDate(2026, 4, 1), QTime(0, 0));
const QDateTime kDue(QDate(2026, 5, 1), QTime(0, 0));

// The 3 revisions differ from the 2 that a new form starts with, so a test can tell loaded values
// from defaults. Saving again under kProject overwrites this record, which the number tests use to
// adjust it.
Project stored(ProjectStatus status) {
    Project p;
    p.uuid = kProject;
    p.title = QStringLiteral("Shop");
    p.status = status;
    p.budgetAmount = 900000;
    p.revisionsIncluded = 3;
    p.prepaymentPercent = 40;
    projectsRepoProvider().save(p);
    return p;
}

void addClient(const QString& uuid, const QString& name) {
    Client c;
    c.uuid = uuid;
    c.name = name;
    c.company = QStringLiteral("Co");
    clientsRepoProvider().save(c);
}

// The number gives both the uuid and the title, so it must not repeat within a test. The project
// is a parameter because one test needs a task that belongs elsewhere.
void addTask(int n, const QString& project, TaskStatus status) {
    TaskItem t;
    t.uuid = uuidOf(n);
    t.title = QStringLiteral("Task %1").arg(n);
    t.projectUuid = project;
    t.status = status;
    t.createdAt = kStart;
    tasksRepoProvider().save(t);
}

void addInvoice(int n, InvoiceStatus status, std::optional<QDateTime> due = std::nullopt) {
    Invoice i;
    i.uuid = uuidOf(n);
    i.number = QString::number(n);
    i.projectUuid = kProject;
    i.issueDate = kStart;
    i.dueDate = due;
    i.status = status;
    invoicesRepoProvider().save(i);
}

// Takes the first project in the repository, so at least one must be stored when it is called. The
// tests that use it work with a single project.
Project only() {
    return projectsRepoProvider().items().front();
}

}  // namespace

class TestProjectForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        m_env = std::make_unique<FormEnv>();
        Reminders::resetForTesting();
        FakeLocalNotifications::install();
    }
    void cleanup() {
        // The environment is torn down while the fake notifications are still installed; only then
        // is the instance cleared and the reminder state reset for the next test.
        m_env.reset();
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
    }

    // Qt Test runs the slot of the same name once for each row. An empty toast means the save must
    // succeed; otherwise it is the expected message key, and storedPrepayment is not looked at
    // because the test returns early.
    void aNewProjectSavesWhatItsFieldsSay_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("prepayment");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<qint64>("storedPrepayment");
        QTest::newRow("title only") << "  Logo  " << 0 << "30"
                                    << "" << qint64(30);
        QTest::newRow("blank title") << "   " << 0 << "30"
                                     << "validation.title_required" << qint64(0);
        QTest::newRow("100 percent") << "Logo" << 0 << "100"
                                     << "" << qint64(100);
        QTest::newRow("101 percent") << "Logo" << 1 << "101"
                                     << "validation.percent_range" << qint64(0);
        QTest::newRow("empty percent") << "Logo" << 0 << ""
                                       << "" << qint64(0);
        QTest::newRow("Persian digits") << "Logo" << 0 << "۴۵"
                                        << "" << qint64(45);
        // 250 is outside the percent range, yet the save succeeds because a retainer has no
        // prepayment: the typed value is dropped and 0 is stored.
        QTest::newRow("retainer ignores 250") << "Logo" << 2 << "250"
                                              << "" << qint64(0);
        QTest::newRow("a fraction is no percent") << "Logo" << 0 << "2.5"
                                                  << "common.whole_number_only" << qint64(0);
    }
    // An amount typed with a fraction is refused as it stands, never read as
    // 15,005, whichever budget it belongs to.
    void anAmountWithAFractionIsRefused_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::newRow("fixed budget") << int(BudgetType::fixed) << "budgetAmount";
        QTest::newRow("hourly rate") << int(BudgetType::hourly) << "hourlyRate";
        QTest::newRow("monthly fee") << int(BudgetType::retainer) << "monthlyFee";
        QTest::newRow("revision fee") << int(BudgetType::fixed) << "revisionFee";
    }
    void anAmountWithAFractionIsRefused() {
        QFETCH(int, type);
        QFETCH(QString, field);
        ProjectFormController form;
        form.setTitle(QStringLiteral("Logo"));
        form.setBudgetTypeIndex(type);
        // setProperty returns true only for a property the class declares, so this check also
        // catches a misspelled field name in the table instead of letting the test run without any
        // amount.
        QVERIFY(form.setProperty(field.toLatin1(), QStringLiteral("1,500.5")));
        QSignalSpy failed(&form, &ProjectFormController::failed);
        QVERIFY(!waitForTask(form.saveTask()));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.whole_number_only"));
        QCOMPARE(projectsRepoProvider().count(), 0);
        // A refused save must release the busy flag, or the user could not correct the amount and
        // save again.
        QVERIFY(!form.busy());
    }

    void aNewProjectSavesWhatItsFieldsSay() {
        QFETCH(QString, title);
        QFETCH(int, type);
        QFETCH(QString, prepayment);
        QFETCH(QString, toast);
        QFETCH(qint64, storedPrepayment);
        ProjectFormController form;
        QVERIFY(form.isNew());
        form.setTitle(title);
        form.setBudgetTypeIndex(type);
        form.setPrepayment(prepayment);
        form.setStartDate(kStart);
        form.setDueDate(kDue);
        // The fee is typed for every row, retainer included, so the 0 expected for a retainer
        // shows that the save discards it and not that it was never entered.
        form.setRevisionFee(QStringLiteral("50,000"));
        QSignalSpy saved(&form, &ProjectFormController::saved);
        QSignalSpy failed(&form, &ProjectFormController::failed);

        const bool written = waitForTask(form.saveTask());

        QCOMPARE(failed.count(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty()) {
            QVERIFY(!written);
            QCOMPARE(failed.at(0).at(0).toString(), toast);
            QCOMPARE(projectsRepoProvider().count(), 0);
            QVERIFY(!form.busy());
            QCOMPARE(form.prepayment(), prepayment);
            // The title shows an error just when the title is what was refused. For a percent
            // message the right side is true, so titleError must be empty.
            QCOMPARE(form.titleError().isEmpty(), toast != "validation.title_required");
            return;
        }
        QVERIFY(written);
        QCOMPARE(saved.count(), 1);
        const Project p = only();
        QCOMPARE(p.title, title.trimmed());
        QCOMPARE(p.status, ProjectStatus::active);
        QCOMPARE(int(p.budgetType), type);
        QCOMPARE(p.budgetAmount, 0);
        QCOMPARE(p.prepaymentPercent, storedPrepayment);
        QVERIFY(!p.clientUuid);
        QCOMPARE(p.startDate, std::optional(kStart));
        // A retainer stores no due date, revisions or extra revision fee, although a due date and
        // a fee were entered above. The other types keep them, and the 2 revisions are the form's
        // own starting value, since this test never sets any.
        const bool retainer = type == int(BudgetType::retainer);
        QCOMPARE(p.dueDate, retainer ? std::nullopt : std::optional(kDue));
        QCOMPARE(p.revisionsIncluded, retainer ? 0 : 2);
        QCOMPARE(p.extraRevisionFee, retainer ? 0 : 50000);
    }

    void switchingAFixedProjectToHourlyKeepsOnlyTheRate() {
        stored(ProjectStatus::active);
        ProjectFormController form;
        form.setProjectUuid(kProject);
        QCOMPARE(form.budgetAmount(), QStringLiteral("900,000"));
        // The loaded 900,000 stays behind from the fixed budget when the type changes. The save
        // must write 0 for it, so that the project does not carry two prices.
        form.setBudgetTypeIndex(int(BudgetType::hourly));
        form.setHourlyRate(QStringLiteral("350,000"));

        QVERIFY(waitForTask(form.saveTask()));

        QCOMPARE(only().budgetAmount, 0);
        QCOMPARE(only().hourlyRate, 350000);
        QCOMPARE(only().uuid, kProject);
    }

    void storedNumbersOpenAsTheirFieldsShowThem_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("revisions");
        QTest::addColumn<qint64>("prepayment");
        QTest::newRow("zeros") << "en" << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("fa") << "fa" << qint64(1200000) << qint64(3) << qint64(40);
    }
    void storedNumbersOpenAsTheirFieldsShowThem() {
        QFETCH(QString, language);
        QFETCH(qint64, amount);
        QFETCH(qint64, revisions);
        QFETCH(qint64, prepayment);
        localizationProvider().setLanguage(language);
        Project p = stored(ProjectStatus::active);
        p.budgetAmount = amount;
        p.revisionsIncluded = revisions;
        p.prepaymentPercent = prepayment;
        projectsRepoProvider().save(p);
        ProjectFormController form;
        form.setProjectUuid(kProject);
        // An amount of 0 opens as an empty field, while 0 revisions and 0 prepayment open as the
        // digit zero, as the next two checks show.
        QCOMPARE(form.budgetAmount(), amount ? Formats::money(amount) : QString());
        // In the interface's digits, as the amount beside them.
        QCOMPARE(form.revisions(), Formats::faDigitsIfFa(QString::number(revisions)));
        QCOMPARE(form.prepayment(), Formats::faDigitsIfFa(QString::number(prepayment)));
        if (language == QLatin1String("fa")) QCOMPARE(form.prepayment(), QStringLiteral("۴۰"));

        // Saved untouched, the numbers come back as they were.
        QVERIFY(waitForTask(form.saveTask()));
        // The form holds its numbers as text, so this round trip fails if the save cannot read
        // what the form itself wrote, such as "۴۰" for 40 under fa.
        QCOMPARE(only().budgetAmount, amount);
        QCOMPARE(only().revisionsIncluded, revisions);
        QCOMPARE(only().prepaymentPercent, prepayment);
    }

    void wholeNumbersKeepThreeDigits() {
        ProjectFormController form;
        // Extra digits are cut from the end, so the long number becomes 123 and not the largest
        // allowed value. Cutting also keeps the text far from any integer overflow.
        form.setRevisions(QStringLiteral("12345678901234567890"));
        form.setPrepayment(QStringLiteral("۱۰۰۰"));
        QCOMPARE(form.revisions(), QStringLiteral("123"));
        QCOMPARE(form.prepayment(), QStringLiteral("100"));
        // wholeNumber ignores surrounding spaces, reads Persian digits and gives 0 for text that
        // is no number, so a result of 0 does not tell an invalid entry from a typed zero.
        QCOMPARE(ProjectFormController::wholeNumber(QStringLiteral(" ۱۲ ")), 12);
        QCOMPARE(ProjectFormController::wholeNumber(QStringLiteral("x")), 0);
    }

    void fractionalRevisionsAreRefused() {
        ProjectFormController form;
        form.setTitle(QStringLiteral("Logo"));
        form.setRevisions(QStringLiteral("2.5"));
        // The setter keeps the fraction as typed instead of dropping the point, which would turn
        // 2.5 into 25. That leaves it to the save to refuse the value with a message.
        QCOMPARE(form.revisions(), QStringLiteral("2.5"));
        QSignalSpy failed(&form, &ProjectFormController::failed);
        QVERIFY(!waitForTask(form.saveTask()));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.whole_number_only"));
        QCOMPARE(projectsRepoProvider().count(), 0);
    }

    void closingListsWhatIsPendingInOrder() {
        stored(ProjectStatus::active);
        // Starting and then pausing leaves a timer that is not running but still exists, and a
        // paused timer must be listed as pending too.
        waitForTask(timerProvider().start(kProject, std::nullopt));
        waitForTask(timerProvider().pause());
        addTask(10, kProject, TaskStatus::todo);
        addTask(11, kProject, TaskStatus::blocked);
        addTask(12, kProject, TaskStatus::done);
        addTask(13, uuidOf(99), TaskStatus::todo);
        // Only the sent invoice counts as unpaid. The draft, the paid and the voided ones are left
        // out, so the expected text is the singular one with a count of 1.
        addInvoice(20, InvoiceStatus::sent, kStart.addDays(-30));
        addInvoice(21, InvoiceStatus::draft);
        addInvoice(22, InvoiceStatus::paid);
        addInvoice(23, InvoiceStatus::voided);
        ProjectFormController form;
        form.setProjectUuid(kProject);
        form.setStatus(QStringLiteral("done"));
        const auto l10n = &localizationProvider();
        // The order matters, since closeItems is compared as a list and the same items are later
        // joined into the warning: timer first, then tasks, then invoices.
        const QStringList expected{
            l10n->t(QStringLiteral("projects.close_timer")),
            l10n->t(QStringLiteral("projects.close_open_tasks"), {{"count", "2"}}),
            l10n->t(QStringLiteral("projects.close_unpaid_one"), {{"count", "1"}})};
        QCOMPARE(form.closeItems(), expected);

        QStringList asked;
        connect(&form, &ProjectFormController::confirmRequested, &form,
                [&](const QString& message) {
                    asked.append(message);
                    // The answer is given from inside the signal handler, while confirmRequested
                    // is still being emitted. The controller must therefore be ready for an answer
                    // before it emits the question.
                    form.answerConfirm(true);
                });
        QVERIFY(waitForTask(form.saveTask()));
        QCOMPARE(asked, QStringList({l10n->t(QStringLiteral("projects.close_warning"),
                                             {{"items", expected.join(" · ")}})}));
        QCOMPARE(only().status, ProjectStatus::done);
        // The save leaves the timer and the tasks as they were.
        QVERIFY(timerProvider().hasTimer());
        QCOMPARE(tasksRepoProvider().byUuid(uuidOf(10))->status, TaskStatus::todo);
    }

    void decliningTheQuestionWritesNothing() {
        stored(ProjectStatus::review);
        addTask(10, kProject, TaskStatus::doing);
        // The record's update time is taken before the form opens. Comparing it afterwards catches
        // a write that stores identical values, which the status check alone would miss.
        const auto before = LocalStore::record(QStringLiteral("projects"), kProject)->updatedMs;
        ProjectFormController form;
        form.setProjectUuid(kProject);
        form.setStatus(QStringLiteral("canceled"));
        connect(&form, &ProjectFormController::confirmRequested, &form,
                [&form] { form.answerConfirm(false); });

        QVERIFY(!waitForTask(form.saveTask()));

        QCOMPARE(LocalStore::record(QStringLiteral("projects"), kProject)->updatedMs, before);
        QCOMPARE(only().status, ProjectStatus::review);
        QVERIFY(!form.busy());
        // Declining stops the save but does not undo the choice: the form still shows "canceled"
        // while the stored project stays in review.
        QCOMPARE(form.status(), QStringLiteral("canceled"));
    }

    // Each row lacks one condition for the question: nothing is pending, the project is already
    // closed, the new status does not close it, or the project is new. In the last row the from
    // value is unused.
    void noQuestionWithoutAnOpenProjectClosingWithSomethingPending_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("pending");
        QTest::newRow("lead to canceled, nothing pending")
            << true << int(ProjectStatus::lead) << "canceled" << false;
        QTest::newRow("done to canceled") << true << int(ProjectStatus::done) << "canceled" << true;
        QTest::newRow("active to review") << true << int(ProjectStatus::active) << "review" << true;
        QTest::newRow("new as done") << false << 0 << "done" << true;
    }
    void noQuestionWithoutAnOpenProjectClosingWithSomethingPending() {
        QFETCH(bool, existing);
        QFETCH(int, from);
        QFETCH(QString, to);
        QFETCH(bool, pending);
        if (existing) stored(static_cast<ProjectStatus>(from));
        if (pending) addTask(10, kProject, TaskStatus::todo);
        ProjectFormController form;
        if (existing) form.setProjectUuid(kProject);
        form.setTitle(QStringLiteral("Shop"));
        form.setStatus(to);
        QSignalSpy asked(&form, &ProjectFormController::confirmRequested);

        QVERIFY(waitForTask(form.saveTask()));

        QCOMPARE(asked.count(), 0);
        QCOMPARE(only().status, enumFromName<ProjectStatus>(to));
    }

    void theClientMadeOnTheSpotIsChosenAndSaved() {
        addClient(kClient, QStringLiteral("Old"));
        ProjectFormController form;
        form.setTitle(QStringLiteral("Shop"));
        form.setClientUuid(kClient);
        const QString made = uuidOf(3);
        // The client is stored before the form hears of it, so the uuid passed to clientCreated
        // already belongs to a record that the options can list.
        addClient(made, QStringLiteral("Made here"));
        // An empty QVariant names no client and must leave the current choice alone rather than
        // clear it.
        form.clientCreated(QVariant());
        QCOMPARE(form.clientValue(), QVariant(kClient));
        form.clientCreated(made);
        QCOMPARE(form.clientValue(), QVariant(made));
        const QVariantList options = form.clientOptions();
        // Two clients give three options because the list opens with an entry whose value is null,
        // standing for no client.
        QCOMPARE(options.size(), 3);
        QVERIFY(options.first().toMap().value("value").isNull());
        QCOMPARE(options.last().toMap().value("label").toString(), QStringLiteral("Made here"));

        QVERIFY(waitForTask(form.saveTask()));
        QCOMPARE(only().clientUuid, std::optional(made));
    }

    void aChosenClientDeletedMeanwhileIsSavedAsNone() {
        addClient(kClient, QStringLiteral("Gone"));
        ProjectFormController form;
        form.setTitle(QStringLiteral("Shop"));
        form.setClientUuid(kClient);
        QSignalSpy changed(&form, &ProjectFormController::clientChanged);
        // The form reacts to the repository as the client is removed: the signal and the cleared
        // value are checked at once, without waiting for the event loop or for a save.
        clientsRepoProvider().remove(kClient);
        QVERIFY(changed.count() > 0);
        QVERIFY(form.clientValue().isNull());

        QVERIFY(waitForTask(form.saveTask()));
        QVERIFY(!only().clientUuid);
    }

    void aProjectDeletedMeanwhileIsNotBroughtBack() {
        stored(ProjectStatus::active);
        ProjectFormController form;
        form.setProjectUuid(kProject);
        QSignalSpy closed(&form, &ProjectFormController::closeRequested);
        QSignalSpy failed(&form, &ProjectFormController::failed);
        // The project disappears after the form has loaded it, so the form still holds everything
        // needed to write it again. The save has to notice the deletion and ask the page to close.
        projectsRepoProvider().remove(kProject);

        QVERIFY(!waitForTask(form.saveTask()));

        // Removal keeps the record and marks it deleted, so record still returns one here. A save
        // that brought the project back would clear that mark.
        QVERIFY(LocalStore::record(QStringLiteral("projects"), kProject)->deleted);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.deleted_meanwhile"));
        QCOMPARE(closed.count(), 1);
    }

    void aSecondTapWhileTheQuestionIsOpenIsIgnored() {
        stored(ProjectStatus::active);
        addTask(10, kProject, TaskStatus::todo);
        ProjectFormController form;
        form.setProjectUuid(kProject);
        form.setStatus(QStringLiteral("done"));
        QSignalSpy asked(&form, &ProjectFormController::confirmRequested);
        QSignalSpy saved(&form, &ProjectFormController::saved);
        // save returns without waiting for the outcome, unlike the awaited saveTask in the other
        // tests, which lets this test tap again while the question is still open.
        form.save();
        QCOMPARE(asked.count(), 1);
        form.save();
        QCOMPARE(asked.count(), 1);
        form.answerConfirm(true);
        QTRY_COMPARE(saved.count(), 1);
        // The flag stays set after a successful save, so a third tap cannot write again before the
        // page closes. Failed and declined saves clear it instead.
        QVERIFY(form.busy());
        form.save();
        // The wait runs the event loop, giving an unwanted second save time to show up. Without it
        // the counts could pass before such a save had finished.
        QTest::qWait(20);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(asked.count(), 1);
    }

    void aFailedWriteToastsAndKeepsTheInput() {
        ProjectFormController form;
        form.setTitle(QStringLiteral("Shop"));
        QSignalSpy failed(&form, &ProjectFormController::failed);
        // The title is valid, so the save gets past the field checks and fails at the write
        // itself, which is reported with the general error key.
        m_env->store.close();

        QVERIFY(!waitForTask(form.saveTask()));

        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_failed"));
        QVERIFY(!form.busy());
        QCOMPARE(form.title(), QStringLiteral("Shop"));
        m_env->store.open();
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestProjectForm)

}  // namespace tst_project_form
#include "tst_project_form.moc"
