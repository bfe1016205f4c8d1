// The projects tab's list: filters, order, sections, columns and every
// figure of a card, with the signals a saved record sends.
#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "features/projects/project_figures.h"
#include "features/projects/projects_presenter.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <memory>

namespace tst_projects_presenter {

namespace {

// Under Europe/Berlin the clocks go forward on 2025-03-30.
const QDate kToday(2025, 3, 28);
// init() pins the clock to this moment. At 10:00 a due date at today's midnight is already ten
// hours past, yet it has to count as 0 days left and not as overdue.
const QDateTime kNow(kToday, QTime(10, 0));

// Moves by calendar days and then sets midnight, so a clock change in between does not shift the
// hour. Negative numbers give past days.
QDateTime dayAt(int daysFromToday) {
    return QDateTime(kToday.addDays(daysFromToday), QTime(0, 0));
}

// Builds a project without storing it, so a test can set more fields before save(). The number
// becomes both uuid and title; reusing one for the same kind of record replaces the earlier record
// instead of adding another.
Project project(int n, ProjectStatus status = ProjectStatus::active,
                std::optional<QDateTime> due = std::nullopt,
                std::optional<QString> client = std::nullopt) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("Project %1").arg(n);
    p.status = status;
    p.dueDate = due;
    p.clientUuid = client;
    return p;
}

// Takes a copy and hands the same value back, which lets a test build, store and keep a project in
// one expression. What returns is the value passed in, not a fresh read.
Project save(Project p) {
    projectsRepoProvider().save(p);
    return p;
}

// Unlike project(), this stores at once. A test that changes the client later has to save it again
// through the repository.
Client client(int n, const QString& name, const QString& company = {}) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = name;
    c.company = company;
    clientsRepoProvider().save(c);
    return c;
}

// With ownProject false the projectUuid argument is ignored and the payment carries no project of
// its own, so an invoice is all that can link it to one.
void pay(int n, const QString& projectUuid, qint64 amount, const QDateTime& date = kNow,
         std::optional<QString> invoice = std::nullopt, bool ownProject = true) {
    PaymentRecord r;
    r.uuid = uuidOf(n);
    r.amount = amount;
    r.date = date;
    if (ownProject) r.projectUuid = projectUuid;
    r.invoiceUuid = invoice;
    paymentRecordsRepoProvider().save(r);
}

void task(int n, const QString& projectUuid, TaskStatus status) {
    TaskItem t;
    t.uuid = uuidOf(n);
    t.title = QStringLiteral("Task %1").arg(n);
    t.projectUuid = projectUuid;
    t.status = status;
    t.createdAt = kNow;
    tasksRepoProvider().save(t);
}

// The start is fixed at a day before the pinned now; tests vary just the length in seconds and
// whether it is billable.
void entry(int n, const QString& projectUuid, qint64 seconds, bool billable = true) {
    TimeEntry e;
    e.uuid = uuidOf(n);
    e.projectUuid = projectUuid;
    e.startedAt = kNow.addDays(-1);
    e.durationSeconds = seconds;
    e.billable = billable;
    timeEntriesRepoProvider().save(e);
}

// Counts what the list told its views.
struct Signals {
    // The spies count from construction on, so a test makes a new Signals right before each step
    // and reads that step's signals alone. Signals sent while the fixture was stored are left out.
    explicit Signals(ProjectsPresenter *model)
        : resets(model, &QAbstractItemModel::modelReset)
        , inserts(model, &QAbstractItemModel::rowsInserted)
        , removes(model, &QAbstractItemModel::rowsRemoved)
        , moves(model, &QAbstractItemModel::rowsMoved)
        , changes(model, &QAbstractItemModel::dataChanged) {}
    // Counts signals, not rows: one insertion of three rows adds 1. Zero means the views kept all
    // their rows in place.
    [[nodiscard]] int structural() const {
        return int(resets.count() + inserts.count() + removes.count() + moves.count());
    }
    // The rows dataChanged named, in order.
    [[nodiscard]] QList<int> changedRows() const {
        // Both ends of a dataChanged range are included, so a signal from 0 to 2 gives 0, 1, 2. A
        // row named by two signals appears twice, which makes an expected list such as {3} also
        // rule out a repeated update.
        QList<int> out;
        for (const QList<QVariant>& args : changes) {
            const auto from = args.at(0).toModelIndex().row();
            const auto to = args.at(1).toModelIndex().row();
            for (int r = from; r <= to; ++r) out.append(r);
        }
        return out;
    }
    QSignalSpy resets, inserts, removes, moves, changes;
};

// Gives the first card of a row. In two columns the other one is under the "second" role.
QVariantMap cardAt(const ProjectsPresenter& model, int row) {
    return model.value(row, QStringLiteral("card")).toMap();
}

// An unlisted project gives an empty map, whose values read as empty strings. Meant for one
// column, since with pairs the row's "card" may belong to the neighbour.
QVariantMap cardOf(const ProjectsPresenter& model, int n) {
    const int row = model.rowOf(uuidOf(n));
    return row < 0 ? QVariantMap() : cardAt(model, row);
}

// Keeps the given order, so comparing with listedUuids() checks the sorting as well as the
// selection.
QStringList uuids(std::initializer_list<int> numbers) {
    QStringList out;
    for (int n : numbers) out.append(uuidOf(n));
    return out;
}

}  // namespace

// Each test stores records first or after makeModel(), then reads the presenter through its roles.
// Repositories, clock and language are shared global state, which is why init() and cleanup() run
// around each data row.
class TestProjectsPresenter : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library may keep the zone it read earlier; tzset() makes it read the changed
        // variable. The midnight and month-edge tests depend on Berlin's offsets.
        tzset();
        localizationProvider().init();
    }
    void cleanupTestCase() {
        // qgetenv() gives an empty array for an unset variable, so an empty value is put back by
        // unsetting it.
        if (m_oldTz.isEmpty()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", m_oldTz);
        }
        tzset();
    }
    void init() {
        // Pinned before the environment and the model are made, so whatever they read from the
        // clock is kNow.
        DeviceClock::setSourceForTesting([] { return kNow; });
        m_env = std::make_unique<FormEnv>();
    }
    void cleanup() {
        // The tester watches the model and the model follows the repositories, so they go in that
        // order: tester, model, environment. The clock source is taken away last, when nothing
        // made here can still ask for the time.
        m_tester.reset();
        m_model.reset();
        m_env.reset();
        DeviceClock::setSourceForTesting({});
    }

    // Defined below the class, because these two need ListChange and viewsOf(), which stand there.
    void aListThatLivedThroughAChangeIsAFreshOne_data();
    void aListThatLivedThroughAChangeIsAFreshOne();

    // Project 2 is done, so without a filter it sits behind the fold and {1, 3} remain, ordered by
    // due day 10 and 20. With a filter the fold disappears and finished projects are listed
    // directly.
    void filtersDecideWhatIsListedAndWhetherTheFinishedFold_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("byClient");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("header");
        QTest::newRow("nothing") << ""
                                 << "" << false << uuids({1, 3}) << true;
        QTest::newRow("blanks are no query") << "   "
                                             << "" << false << uuids({1, 3}) << true;
        QTest::newRow("done filter lists them, no fold") << ""
                                                         << "done" << false << uuids({2}) << false;
        // Project 3 comes before 2 although 2 was due earlier, on day -5: open projects stay ahead
        // of finished ones even without a fold between them.
        QTest::newRow("client filter takes finished ones too")
            << ""
            << "" << true << uuids({3, 2}) << false;
        // The query is in small letters and the company is "Acme", so the search has to ignore
        // case. The word occurs in no title and not in the client's name, Sara.
        QTest::newRow("client company is searched") << "acme"
                                                    << "" << false << uuids({3, 2}) << false;
        QTest::newRow("status label is searched") << "lead"
                                                  << "" << false << uuids({3}) << false;
        QTest::newRow("description and scope") << "logo"
                                               << "" << false << uuids({1}) << false;
    }
    void filtersDecideWhatIsListedAndWhetherTheFinishedFold() {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(bool, byClient);
        QFETCH(QStringList, listed);
        QFETCH(bool, header);
        const Client acme = client(50, QStringLiteral("Sara"), QStringLiteral("Acme"));
        Project a = project(1, ProjectStatus::active, dayAt(10));
        a.description = QStringLiteral("A new logo");
        save(a);
        save(project(2, ProjectStatus::done, dayAt(-5), acme.uuid));
        save(project(3, ProjectStatus::lead, dayAt(20), acme.uuid));
        makeModel();
        m_model->setQuery(query);
        m_model->setStatusFilter(status);
        if (byClient) m_model->setClientFilterValue(acme.uuid);
        QCOMPARE(m_model->listedUuids(), listed);
        QCOMPARE(m_model->rowOf(QStringLiteral("finishedHeader")) >= 0, header);
        // In this data the fold shows exactly when no filter is active. The row of blanks proves
        // that spaces do not make a filter.
        QCOMPARE(m_model->filterActive(), !header);
        QCOMPARE(m_model->body(), ProjectsPresenter::Body::List);
    }

    // The filter points at a client that is then removed. Left as it was, it would match nothing
    // the user could see or pick, so the presenter has to drop it and list both projects again.
    void aDeletedFilterClientClearsInTheSameRebuild() {
        const Client gone = client(50, QStringLiteral("Sara"));
        save(project(1, ProjectStatus::active, std::nullopt, gone.uuid));
        save(project(2));
        makeModel();
        m_model->setClientFilterValue(gone.uuid);
        QCOMPARE(m_model->listedUuids(), uuids({1}));
        // Both spies are attached after the filter was set. The removal must then cause one filter
        // signal and one reset, not a reset for the lost client and another for the cleared
        // filter.
        QSignalSpy filter(m_model.get(), &ProjectsPresenter::clientFilterChanged);
        Signals counted(m_model.get());
        clientsRepoProvider().remove(gone.uuid);
        QCOMPARE(filter.count(), 1);
        QVERIFY(m_model->clientFilterValue().isNull());
        QCOMPARE(m_model->listedUuids(), uuids({1, 2}));
        QVERIFY(!m_model->filterActive());
        QCOMPARE(counted.resets.count(), 1);
        // The project of the deleted client shows without a client name.
        QCOMPARE(cardOf(*m_model, 1).value("clientName").toString(), QString());
    }

    void daysLeftCountCalendarDaysWithTheirColour_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("due");  // days from today; 999 for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");  // error, soon or faded
        const int active = int(ProjectStatus::active);
        // From midnight on March 28th to midnight on April 1st is 95 hours, because one night
        // loses an hour. Dividing by 24 would give 3; counting calendar days gives 4.
        QTest::newRow("across the spring-forward night") << active << 4 << "4 days left"
                                                         << "faded";
        QTest::newRow("due today") << active << 0 << "0 days left"
                                   << "soon";
        // Day 3 is still "soon" and day 4 above is "faded", so these two rows hold the border
        // between the colours.
        QTest::newRow("in three days") << active << 3 << "3 days left"
                                       << "soon";
        QTest::newRow("due yesterday") << active << -1 << "1 day overdue"
                                       << "error";
        // A paused project is still open and can be late. The done and canceled rows below get no
        // days text, whatever their date.
        QTest::newRow("paused and late") << int(ProjectStatus::paused) << -6 << "6 days overdue"
                                         << "error";
        QTest::newRow("done and late") << int(ProjectStatus::done) << -6 << ""
                                       << "";
        QTest::newRow("canceled") << int(ProjectStatus::canceled) << 2 << ""
                                  << "";
        QTest::newRow("no due date") << active << 999 << ""
                                     << "";
    }
    void daysLeftCountCalendarDaysWithTheirColour() {
        QFETCH(int, status);
        QFETCH(int, due);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        const Project p = save(project(1, ProjectStatus(status),
                                       due == 999 ? std::nullopt : std::optional(dayAt(due))));
        makeModel();
        // Without this the done and canceled projects would be folded away, cardOf() would return
        // an empty map, and the expected empty text would match without a card having been read.
        m_model->setShowFinished(true);
        const QVariantMap card = cardOf(*m_model, 1);
        QCOMPARE(card.value("daysText").toString(), text);
        // The rows name a colour by a word because two of the three come from the model, which
        // does not exist yet when the rows are made. An empty word expects an invalid QColor.
        const QColor expected = colour == "error"   ? m_model->errorColor()
                                : colour == "soon"  ? ProjectsPresenter::kSoonColor
                                : colour == "faded" ? m_model->fadedColor()
                                                    : QColor();
        QCOMPARE(card.value("daysColor").value<QColor>(), expected);
        const QVariantList spans = card.value("metaSpans").toList();
        // The days part has to stand last in the meta line, and be there exactly when there is a
        // days text.
        QCOMPARE(!spans.isEmpty() && spans.last().toMap().value("kind") == "days", !text.isEmpty());
        if (due != 999) {
            // The helper has to agree with the card on whether a project has days at all: an open
            // one with a date does, a finished one does not.
            const auto days = projectDaysLeft(p, kToday);
            QCOMPARE(days.has_value(), !text.isEmpty());
        }
    }

    void daysLeftTakesTheLocalDayOfAUtcDueDate() {
        // 23:30 UTC on the 31st is already April 1st in Berlin.
        Project p = project(1);
        p.dueDate = QDateTime(QDate(2025, 3, 31), QTime(23, 30), Qt::UTC);
        // Berlin is two hours ahead by then, so 23:30 becomes 01:30 on April 1st, four days from
        // March 28th. The UTC date would give 3.
        QCOMPARE(projectDaysLeft(p, kToday), std::optional<qint64>(4));
    }

    // No tasks and no finished tasks are different cases: the first shows a dash and no count, the
    // second 0% and 0/4. One of three is 33.3 and shows as 33%.
    void progressAndTheMetaLine_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("open");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("doneText");
        QTest::addColumn<bool>("known");
        QTest::newRow("no tasks") << 0 << 0 << QStringLiteral("\u2014") << "" << false;
        QTest::newRow("one of three") << 1 << 2 << "33%"
                                      << "1/3" << true;
        QTest::newRow("halves round up") << 1 << 1 << "50%"
                                         << "1/2" << true;
        QTest::newRow("none done") << 0 << 4 << "0%"
                                   << "0/4" << true;
    }
    void progressAndTheMetaLine() {
        QFETCH(int, done);
        QFETCH(int, open);
        QFETCH(QString, percent);
        QFETCH(QString, doneText);
        QFETCH(bool, known);
        const Client c = client(50, QStringLiteral("Sara"));
        const Project p = save(project(1, ProjectStatus::active, dayAt(10), c.uuid));
        // Runs on through both loops and the foreign task, so no task replaces an earlier one by
        // sharing its uuid.
        int n = 100;
        for (int i = 0; i < done; ++i) task(n++, p.uuid, TaskStatus::done);
        for (int i = 0; i < open; ++i) task(n++, p.uuid, TaskStatus::doing);
        // Counted by mistake it would turn 1/3 into 2/4, and the project without tasks into 1/1.
        task(n++, uuidOf(2), TaskStatus::done);  // another project's
        makeModel();
        const QVariantMap card = cardOf(*m_model, 1);
        QCOMPARE(card.value("percentText").toString(), percent);
        QCOMPARE(card.value("doneText").toString(), doneText);
        QCOMPARE(card.value("progressKnown").toBool(), known);
        QStringList kinds;
        QList<bool> separators;
        for (const QVariant& s : card.value("metaSpans").toList()) {
            kinds.append(s.toMap().value("kind").toString());
            separators.append(s.toMap().value("separator").toBool());
        }
        // The parts stand in a fixed order: client, finished tasks, days. The middle one drops out
        // when there are no tasks.
        QStringList expected{"client"};
        if (known) expected.append("done");
        expected.append("days");
        QCOMPARE(kinds, expected);
        // A separator belongs to the part that follows it, so the first part has none and each
        // later one does.
        QCOMPARE(separators.first(), false);
        QVERIFY(!separators.mid(1).contains(false));
    }

    // The separator depends on a part's place and not on its kind: "done" carries one after a
    // client, but none when it opens the line.
    void theMetaLineStartsWithoutSeparatorWhenThereIsNoClient() {
        const Project p = save(project(1, ProjectStatus::active, dayAt(10)));
        task(100, p.uuid, TaskStatus::done);
        makeModel();
        const QVariantList spans = cardOf(*m_model, 1).value("metaSpans").toList();
        QCOMPARE(spans.size(), 2);
        QCOMPARE(spans.at(0).toMap().value("kind").toString(), QStringLiteral("done"));
        QVERIFY(!spans.at(0).toMap().value("separator").toBool());
    }

    void moneyLineByBudgetType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("amount");  // budget, rate or fee
        QTest::addColumn<qint64>("billableSeconds");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("target");
        const int fixed = int(BudgetType::fixed);
        const int hourly = int(BudgetType::hourly);
        const int retainer = int(BudgetType::retainer);
        QTest::addColumn<QDateTime>("paidAt");
        // The Jalali month of the pinned today began on 2025-03-21.
        const QDateTime lastMonth(QDate(2025, 3, 20), QTime(23, 0));
        // 23:30 UTC is 00:30 on the 21st in Berlin, inside the month. The payment above, at 23:00
        // local time on the 20th, misses it by an hour.
        const QDateTime firstHourUtc(QDate(2025, 3, 20), QTime(23, 30), Qt::UTC);
        // A fixed budget of 0 counts as no target. With nothing received either, the card shows no
        // money line at all; with 500 received it shows that amount alone.
        QTest::newRow("fixed 0, nothing paid: no line") << fixed << 0LL << 0LL << ""
                                                        << "" << QDateTime();
        QTest::newRow("fixed 0, 500 paid: no target") << fixed << 0LL << 0LL << "500"
                                                      << "" << kNow;
        QTest::newRow("fixed") << fixed << 2'000'000LL << 0LL << "500"
                               << "2,000,000" << kNow;
        // 5,400 seconds are 1.5 hours, and at 1,000 an hour the target is 1,500. The next row has
        // half an hour at 5, which is 2.5 and rounds up to 3.
        QTest::newRow("hourly, an hour and a half") << hourly << 1'000LL << 5'400LL << "500"
                                                    << "1,500" << kNow;
        QTest::newRow("hourly, 2.5 rounds up") << hourly << 5LL << 1'800LL << "500"
                                               << "3" << kNow;
        // A retainer compares the monthly fee with what came in this month, so last month's 500 is
        // left out. The line still shows "0" because there is a target.
        QTest::newRow("retainer paid last month") << retainer << 3'000'000LL << 0LL << "0"
                                                  << "3,000,000" << lastMonth;
        QTest::newRow("retainer paid this month") << retainer << 3'000'000LL << 0LL << "500"
                                                  << "3,000,000" << kNow;
        QTest::newRow("retainer paid in UTC just inside the month")
            << retainer << 3'000'000LL << 0LL << "500"
            << "3,000,000" << firstHourUtc;
    }
    void moneyLineByBudgetType() {
        QFETCH(int, type);
        QFETCH(qint64, amount);
        QFETCH(qint64, billableSeconds);
        QFETCH(QString, received);
        QFETCH(QString, target);
        QFETCH(QDateTime, paidAt);
        Project p = project(1);
        p.budgetType = BudgetType(type);
        // The amount goes into the field of the tested type and the other two stay 0, so a target
        // read from the wrong field would not match.
        p.budgetAmount = type == int(BudgetType::fixed) ? amount : 0;
        p.hourlyRate = type == int(BudgetType::hourly) ? amount : 0;
        p.monthlyFee = type == int(BudgetType::retainer) ? amount : 0;
        save(p);
        // An invalid date in the row stands for no payment.
        if (paidAt.isValid()) pay(200, p.uuid, 500, paidAt);
        // Not counted: unbilled time, and a payment only its invoice ties here.
        entry(300, p.uuid, billableSeconds);
        // Ten hours. Counted, they would lift the target of the 1,000-an-hour row from 1,500 to
        // 11,500.
        entry(301, p.uuid, 36'000, false);
        pay(201, p.uuid, 9'999, kNow, uuidOf(400), false);
        makeModel();
        const QVariantMap card = cardOf(*m_model, 1);
        QCOMPARE(card.value("receivedText").toString(), received);
        QCOMPARE(card.value("targetText").toString(), target);
        const QString line = card.value("moneyLine").toString();
        // The line is empty exactly when both of its halves are.
        QCOMPARE(line.isEmpty(), received.isEmpty() && target.isEmpty());
        if (!line.isEmpty()) {
            QVERIFY2(line.startsWith(QStringLiteral("Received: <b>") + received + "</b>"),
                     qPrintable(line));
            // With an empty target this asks that the line does not end in a bare " of ".
            QCOMPARE(line.endsWith(QStringLiteral(" of ") + target), !target.isEmpty());
        }
    }

    // The label's colon is the language's: French puts a no-break space before it.
    void theMoneyLineWritesTheLanguagesColon_data() {
        // Each row holds the whole line, so word order and punctuation are checked together. The
        // amounts keep the comma grouping in all three languages; the joining word does not, being
        // "of", "sur" or a slash.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << "en"
                            << "Received: <b>500</b> of 2,000,000";
        QTest::newRow("fr") << "fr" << QStringLiteral("Reçu\u00A0: <b>500</b> sur 2,000,000");
        QTest::newRow("tr") << "tr"
                            << "Tahsil edilen: <b>500</b> / 2,000,000";
    }
    void theMoneyLineWritesTheLanguagesColon() {
        QFETCH(QString, language);
        QFETCH(QString, line);
        // Set before the model is made, so its first texts are already in this language.
        localizationProvider().setLanguage(language);
        Project p = project(1);
        p.budgetAmount = 2'000'000;
        save(p);
        pay(200, p.uuid, 500, kNow);
        makeModel();
        QCOMPARE(cardOf(*m_model, 1).value("moneyLine").toString(), line);
    }

    // The expected order is by due date: 5 (day -2), then 3 and 6 (both day 5), then 1 and 7.
    // Equal dates follow the number here. A project without a date sorts as January 1st 2100, so
    // it ties with project 7 instead of falling behind it.
    void openProjectsComeFirstByDueDateThenTheFinishedFold() {
        save(project(1, ProjectStatus::active));           // no due: 2100
        save(project(2, ProjectStatus::done, dayAt(30)));  // finished
        save(project(3, ProjectStatus::lead, dayAt(5)));
        save(project(4, ProjectStatus::canceled, dayAt(-30)));  // finished, earlier
        save(project(5, ProjectStatus::review, dayAt(-2)));
        save(project(6, ProjectStatus::paused, dayAt(5)));  // ties with 3
        save(project(7, ProjectStatus::active, QDateTime(QDate(2100, 1, 1), QTime(0, 0))));
        makeModel();
        QCOMPARE(m_model->listedUuids(), uuids({5, 3, 6, 1, 7}));
        // Five open cards fill rows 0 to 4, so the header is row 5. Closed, it is also the last
        // row, which makes 6 in all.
        QCOMPARE(m_model->rowOf(QStringLiteral("finishedHeader")), 5);
        QCOMPARE(m_model->value(5, QStringLiteral("headerText")).toString(),
                 QStringLiteral("Finished projects (2)"));
        QVERIFY(!m_model->value(5, QStringLiteral("expanded")).toBool());
        QCOMPARE(m_model->count(), 6);
        Signals counted(m_model.get());
        m_model->toggleFinished();
        QCOMPARE(counted.resets.count(), 1);
        // Finished projects have their own date order behind the header: 4 (day -30) before 2 (day
        // 30). The header stays in row 5 and just changes its expanded value.
        QCOMPARE(m_model->listedUuids(), uuids({5, 3, 6, 1, 7, 4, 2}));
        QVERIFY(m_model->value(5, QStringLiteral("expanded")).toBool());
    }

    // A closed fold still counts as content, so the body is List and not Empty although no card is
    // shown.
    void onlyFinishedProjectsShowTheFoldAlone() {
        save(project(1, ProjectStatus::done));
        makeModel();
        QCOMPARE(m_model->count(), 1);
        QCOMPARE(m_model->value(0, QStringLiteral("kind")).toString(), QStringLiteral("header"));
        QCOMPARE(m_model->body(), ProjectsPresenter::Body::List);
    }

    // Five projects in pairs make rows of 2, 2 and 1, so three rows; one pixel less gives a single
    // column and five rows.
    void twoColumnsFrom680_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("680") << 680.0 << 3;
        QTest::newRow("679") << 679.0 << 5;
    }
    void twoColumnsFrom680() {
        QFETCH(qreal, width);
        QFETCH(int, rows);
        for (int i = 1; i <= 5; ++i) save(project(i, ProjectStatus::active, dayAt(i)));
        makeModel();
        m_model->setColumns(ProjectsPresenter::columnsFor(width));
        QCOMPARE(m_model->count(), rows);
        const int last = m_model->count() - 1;
        // Project 5 is alone in the last row in both layouts: as the odd one of the pairs, or
        // because one column has no second half.
        QCOMPARE(cardAt(*m_model, last).value("uuid").toString(), uuidOf(5));
        QVERIFY(!m_model->value(last, QStringLiteral("hasSecond")).toBool());
        if (rows == 3) {
            QCOMPARE(m_model->value(0, QStringLiteral("second")).toMap().value("uuid").toString(),
                     uuidOf(2));
        }
    }

    // Pairs are formed separately on each side of the header: (1, 2), (3, empty), header, (4, 5),
    // (6, empty). Pairing straight through would put the finished project 4 beside the open
    // project 3.
    void theOpenAndFinishedPartsPairApart() {
        for (int i = 1; i <= 3; ++i) save(project(i, ProjectStatus::active, dayAt(i)));
        for (int i = 4; i <= 6; ++i) save(project(i, ProjectStatus::done, dayAt(i)));
        makeModel();
        m_model->setColumns(2);
        m_model->setShowFinished(true);
        QStringList kinds;
        for (int r = 0; r < m_model->count(); ++r)
            kinds.append(m_model->value(r, QStringLiteral("kind")).toString());
        QCOMPARE(kinds, QStringList({"card", "card", "header", "card", "card"}));
        // The odd open part leaves an empty half before the header.
        QVERIFY(!m_model->value(1, QStringLiteral("hasSecond")).toBool());
        QCOMPARE(cardAt(*m_model, 3).value("uuid").toString(), uuidOf(4));
        QCOMPARE(m_model->value(3, QStringLiteral("second")).toMap().value("uuid").toString(),
                 uuidOf(5));
        QVERIFY(!m_model->value(4, QStringLiteral("hasSecond")).toBool());
        // The header and the empty halves still hold every value a card
        // reads: a reused card may read them before it is taken away.
        const QStringList keys = cardAt(*m_model, 0).keys();
        for (int r = 0; r < m_model->count(); ++r) {
            // A QVariantMap keeps its keys sorted, so comparing the key lists compares the sets of
            // keys.
            QCOMPARE(cardAt(*m_model, r).keys(), keys);
            QCOMPARE(m_model->value(r, QStringLiteral("second")).toMap().keys(), keys);
        }
    }

    void emptyStatesAndTheClearAction() {
        // Made while nothing is stored, so the later change to List has to come from the presenter
        // following the repositories.
        makeModel();
        QCOMPARE(m_model->body(), ProjectsPresenter::Body::Empty);
        QCOMPARE(m_model->count(), 0);

        const Client c = client(50, QStringLiteral("Sara"));
        save(project(1, ProjectStatus::active, dayAt(3)));
        save(project(2, ProjectStatus::done));
        QCOMPARE(m_model->body(), ProjectsPresenter::Body::List);
        m_model->setQuery(QStringLiteral("nothing like it"));
        m_model->setStatusFilter(QStringLiteral("lead"));
        m_model->setClientFilterValue(c.uuid);
        // NoMatch differs from Empty: projects exist but the filters hide them. This client has no
        // projects, and no title or label holds the query.
        QCOMPARE(m_model->body(), ProjectsPresenter::Body::NoMatch);
        QCOMPARE(m_model->count(), 0);

        QSignalSpy query(m_model.get(), &ProjectsPresenter::queryChanged);
        QSignalSpy status(m_model.get(), &ProjectsPresenter::statusFilterChanged);
        QSignalSpy clientSpy(m_model.get(), &ProjectsPresenter::clientFilterChanged);
        Signals counted(m_model.get());
        // Three filters are cleared in one go, so each announces its change once while the list
        // resets once. Clearing them one after another through the setters would rebuild the list
        // three times.
        m_model->clearFilters();
        QCOMPARE(counted.resets.count(), 1);
        QCOMPARE(query.count(), 1);
        QCOMPARE(status.count(), 1);
        QCOMPARE(clientSpy.count(), 1);
        QCOMPARE(m_model->query(), QString());
        QCOMPARE(m_model->statusFilter(), QString());
        QVERIFY(m_model->clientFilterValue().isNull());
        QCOMPARE(m_model->body(), ProjectsPresenter::Body::List);
        QCOMPARE(m_model->listedUuids(), uuids({1}));
        QVERIFY(m_model->rowOf(QStringLiteral("finishedHeader")) >= 0);
    }

    void aSavedRecordChangesOnlyItsRows_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 1;
        QTest::newRow("two columns") << 2;
    }
    // Six open projects are due on days 1 to 6 and so stand in the order of their numbers, with
    // one finished project behind the fold. The steps build on each other: p and the new order
    // carry over to the last one.
    void aSavedRecordChangesOnlyItsRows() {
        QFETCH(int, columns);
        for (int i = 1; i <= 6; ++i) save(project(i, ProjectStatus::active, dayAt(i)));
        save(project(7, ProjectStatus::done, dayAt(1)));
        makeModel();
        m_model->setColumns(columns);
        // Row 6 in one column, row 3 with the six open projects in pairs.
        const int header = m_model->rowOf(QStringLiteral("finishedHeader"));

        // A payment: one card, one row.
        Signals payment(m_model.get());
        pay(200, uuidOf(4), 1'000);
        QCOMPARE(payment.structural(), 0);
        // Project 4 is the fourth card: row 3 in one column, and row 1 as the second half of the
        // pair (3, 4).
        QCOMPARE(payment.changedRows(), QList<int>{columns == 1 ? 3 : 1});

        // A renamed project: its row only.
        Signals renamed(m_model.get());
        Project p = *projectsRepoProvider().byUuid(uuidOf(2));
        p.title = QStringLiteral("Renamed");
        save(p);
        QCOMPARE(renamed.structural(), 0);
        // Project 2 has row 1 to itself in one column and shares row 0 with project 1 in two. The
        // title does not affect the order here, so no row moves.
        QCOMPARE(renamed.changedRows(), QList<int>{columns == 1 ? 1 : 0});

        // Project 1 moves behind project 5.
        Signals moved(m_model.get());
        p = *projectsRepoProvider().byUuid(uuidOf(1));
        // One minute after project 5's midnight: late enough to sort behind 5 without a tie, and
        // still ahead of 6 on the next day.
        p.dueDate = dayAt(5).addSecs(60);
        save(p);
        QCOMPARE(m_model->listedUuids(), uuids({2, 3, 4, 5, 1, 6}));
        QCOMPARE(moved.resets.count(), 0);
        QCOMPARE(moved.inserts.count() + moved.removes.count(), 0);
        if (columns == 1) {
            // One move, and the card's own new days text.
            QCOMPARE(moved.moves.count(), 1);
            QCOMPARE(moved.changedRows(), QList<int>{4});
        } else {
            // Pairs are places: the three pairs the card passed change.
            QCOMPARE(moved.moves.count(), 0);
            // The pairs go from (1, 2), (3, 4), (5, 6) to (2, 3), (4, 5), (1, 6), so each of the
            // three rows holds something else while the number of rows stays the same.
            QCOMPARE(moved.changedRows(), QList<int>({0, 1, 2}));
        }

        // Done: out of the open part, into the fold's count.
        Signals finished(m_model.get());
        // p is still project 1, with the due date from the step before. Five open projects remain:
        // five rows in one column, but still three in pairs, so the header moves up in one layout
        // and stays in the other.
        p.status = ProjectStatus::done;
        save(p);
        QCOMPARE(finished.resets.count(), 0);
        QCOMPARE(m_model
                     ->value(m_model->rowOf(QStringLiteral("finishedHeader")),
                             QStringLiteral("headerText"))
                     .toString(),
                 QStringLiteral("Finished projects (2)"));
        // One row fewer in one column; three pairs still in two.
        QCOMPARE(m_model->rowOf(QStringLiteral("finishedHeader")),
                 columns == 1 ? header - 1 : header);
    }

    // The first five calls set what a new presenter already has and must send nothing, since a
    // reset makes a view rebuild its rows. The next four each change a setting and cost one reset
    // apiece.
    void onlyAQueryFilterFoldOrWidthClassResets() {
        for (int i = 1; i <= 3; ++i) save(project(i));
        makeModel();
        Signals counted(m_model.get());
        m_model->setColumns(1);
        m_model->setQuery(QString());
        m_model->setStatusFilter(QString());
        m_model->setClientFilterValue(QVariant());
        m_model->setShowFinished(false);
        QCOMPARE(counted.structural(), 0);
        m_model->setColumns(ProjectsPresenter::columnsFor(900));
        m_model->setQuery(QStringLiteral("Project"));
        m_model->setStatusFilter(QStringLiteral("active"));
        // No project is finished, so unfolding adds no card, yet it still resets like the other
        // settings.
        m_model->setShowFinished(true);
        QCOMPARE(counted.resets.count(), 4);
    }

    // The query stays "globex" while the client's company changes, so the match can only appear if
    // saving a client renews the search text of its projects. The name shown on the card stays
    // Sara.
    void theSearchFollowsARenamedClientAndTheLanguage() {
        Client c = client(50, QStringLiteral("Sara"), QStringLiteral("Acme"));
        save(project(1, ProjectStatus::review, std::nullopt, c.uuid));
        save(project(2));
        makeModel();
        m_model->setQuery(QStringLiteral("globex"));
        QCOMPARE(m_model->listedUuids(), QStringList());
        c.company = QStringLiteral("Globex");
        clientsRepoProvider().save(c);
        QCOMPARE(m_model->listedUuids(), uuids({1}));
        QCOMPARE(cardOf(*m_model, 1).value("clientName").toString(), QStringLiteral("Sara"));

        m_model->setQuery(projectStatusLabel(ProjectStatus::review));
        QCOMPARE(m_model->listedUuids(), uuids({1}));
        localizationProvider().setLanguage(QStringLiteral("fa"));
        // The label is fetched again after the switch and is now the Persian one, so finding the
        // project means its search text was renewed in the new language.
        m_model->setQuery(projectStatusLabel(ProjectStatus::review));
        QCOMPARE(m_model->listedUuids(), uuids({1}));
        QCOMPARE(cardOf(*m_model, 1).value("statusLabel").toString(),
                 projectStatusLabel(ProjectStatus::review));
    }

    // Each list starts with an entry for no filter, which makes 7 from six statuses and moves done
    // from place 4 to 5. Among the clients Sara stands before Ali, so the order is not by name.
    void filterOptionsListEveryStatusAndClient() {
        client(50, QStringLiteral("Sara"), QStringLiteral("Acme"));
        client(51, QStringLiteral("Ali"));
        makeModel();
        const QVariantList statuses = m_model->statusOptions();
        QCOMPARE(statuses.size(), 7);
        QVERIFY(statuses.first().toMap().value("value").isNull());
        QCOMPARE(statuses.at(5).toMap().value("value").toString(), QStringLiteral("done"));
        const QVariantList clients = m_model->clientOptions();
        QCOMPARE(clients.size(), 3);
        QCOMPARE(clients.at(0).toMap().value("label").toString(),
                 Localization::text("reports.all_clients"));
        QCOMPARE(clients.at(1).toMap().value("subtitle").toString(), QStringLiteral("Acme"));
        // A client without a company has no subtitle key at all, rather than an empty one.
        QVERIFY(!clients.at(2).toMap().contains("subtitle"));
        QSignalSpy options(m_model.get(), &ProjectsPresenter::optionsChanged);
        client(52, QStringLiteral("New"));
        QCOMPARE(options.count(), 1);
        QCOMPARE(m_model->clientOptions().size(), 4);
    }

    // One task of two is done and the project is due in four days, so the digits to look for are
    // those of 1/2 and 4. The percentage is compared with the shared formatter under the same
    // language.
    void persianDigitsUnderFa() {
        localizationProvider().setLanguage(QStringLiteral("fa"));
        const Project p = save(project(1, ProjectStatus::active, dayAt(4)));
        task(100, p.uuid, TaskStatus::done);
        task(101, p.uuid, TaskStatus::todo);
        makeModel();
        const QVariantMap card = cardOf(*m_model, 1);
        QCOMPARE(card.value("doneText").toString(), QStringLiteral("۱/۲"));
        QVERIFY(card.value("daysText").toString().contains(QStringLiteral("۴")));
        QCOMPARE(card.value("percentText").toString(), Formats::percent(50));
    }

    // The card table groups every list in one pass; what it gives each
    // project is what the one builder gives for that project alone.
    void theCardTableGivesWhatTheBuilderGives() {
        const DateRange month = DateRanges::thisMonth(kToday);
        const QDateTime monthStart = month.start;
        std::vector<Project> projects;
        for (const BudgetType type :
             {BudgetType::fixed, BudgetType::hourly, BudgetType::retainer}) {
            // Projects 1, 2 and 3 become fixed, hourly and retainer. Each carries all three
            // amounts, so a figure taken from the wrong one shows.
            Project p = project(int(projects.size()) + 1);
            p.budgetType = type;
            p.budgetAmount = 9'000'000;
            p.hourlyRate = 400'000;
            p.monthlyFee = 3'000'000;
            projects.push_back(p);
        }
        const QString a = uuidOf(1);
        const QString b = uuidOf(2);
        const QString c = uuidOf(3);
        const auto withTask = [](int n, std::optional<QString> of, TaskStatus status) {
            TaskItem t;
            t.uuid = uuidOf(n);
            t.projectUuid = std::move(of);
            t.status = status;
            return t;
        };
        // Two tasks for a, one for b and one without a project, which must be added to nobody.
        const std::vector<TaskItem> tasks{
            withTask(10, a, TaskStatus::done), withTask(11, a, TaskStatus::todo),
            withTask(12, b, TaskStatus::done), withTask(13, std::nullopt, TaskStatus::done)};
        const auto payment = [](int n, std::optional<QString> of, qint64 amount, QDateTime date,
                                std::optional<QString> invoice = std::nullopt) {
            PaymentRecord r;
            r.uuid = uuidOf(n);
            r.projectUuid = std::move(of);
            r.amount = amount;
            r.date = std::move(date);
            r.invoiceUuid = std::move(invoice);
            return r;
        };
        // These cover the awkward cases: a refund one millisecond before the month, UTC times on
        // both sides of its start, no project, an empty project uuid and a payment without a date.
        const std::vector<PaymentRecord> payments{
            payment(20, a, 1'000'000, kNow), payment(21, a, -250'000, monthStart.addMSecs(-1)),
            // 23:30 UTC on the day before is the month's first hour in Berlin.
            payment(22, c, 2'000'000,
                    QDateTime(monthStart.date().addDays(-1), QTime(23, 30), Qt::UTC)),
            payment(23, c, 500'000,
                    QDateTime(monthStart.date().addDays(-1), QTime(22, 30), Qt::UTC)),
            payment(24, c, -4'000'000, kNow),
            // Its invoice's project is b, but payments count by their own.
            payment(25, std::nullopt, 700'000, kNow, uuidOf(90)),
            payment(26, QString(), 800'000, kNow), payment(27, b, 300'000, QDateTime())};
        const auto withEntry = [](int n, const QString& of, qint64 seconds, bool billable) {
            TimeEntry e;
            e.uuid = uuidOf(n);
            e.projectUuid = of;
            e.durationSeconds = seconds;
            e.billable = billable;
            return e;
        };
        // For b only the 5,400 seconds are billable. The last entry has an empty project uuid and
        // belongs to none of the three.
        const std::vector<TimeEntry> entries{
            withEntry(30, b, 5'400, true), withEntry(31, b, 1'800, false),
            withEntry(32, a, 3'600, true), withEntry(33, QString(), 900, true)};
        const auto withChange = [](int n, const QString& of, qint64 cost, qint64 days,
                                   ScopeStatus status) {
            ScopeChange ch;
            ch.uuid = uuidOf(n);
            ch.projectUuid = of;
            ch.extraCost = cost;
            ch.extraDays = days;
            ch.status = status;
            return ch;
        };
        // One change is merely proposed and two are approved, for a fixed and an hourly project,
        // so both status and budget type can make a difference.
        const std::vector<ScopeChange> changes{
            withChange(40, a, 600'000, 3, ScopeStatus::approved),
            withChange(41, a, 900'000, 5, ScopeStatus::proposed),
            withChange(42, b, 100'000, 1, ScopeStatus::approved)};

        ProjectCardFigureTable table;
        // Records may come before their project has a place.
        table.countTasks(tasks);
        table.sumPayments(payments, month);
        table.sumTime(entries);
        table.sumChanges(changes);
        for (const Project& p : projects) {
            // The builder gets the full lists for each project and has to pick out its records
            // itself; the table has already sorted them by project. Equal results mean both apply
            // the same rules.
            const ProjectFigures alone =
                projectFigures(p, {tasks, payments, entries, changes}, month);
            QCOMPARE(table.of(table.indexOf(p.uuid), p), alone);
        }
        // And the figures are the ones these records make.
        const ProjectFigures fc = table.of(table.indexOf(c), projects[2]);
        // 2,000,000 lies just inside the month and the refund of 4,000,000 does too, which gives
        // -2,000,000. The 500,000 came at 23:30 local time on the day before and is left out.
        QCOMPARE(fc.receivedThisMonth, qint64(-2'000'000));
        // The whole fee and not 5,000,000: a negative month does not raise what is still owed
        // above the fee.
        QCOMPARE(fc.remainingThisMonth, qint64(3'000'000));
        const ProjectFigures fb = table.of(table.indexOf(b), projects[1]);
        // 1.5 billable hours at 400,000 make 600,000. The unbillable half hour would raise it to
        // 800,000, and the approved change of 100,000 is not added for an hourly project.
        QCOMPARE(fb.budgetTarget, qint64(600'000));
        // The payment without a date still counts towards the total received.
        QCOMPARE(fb.received, qint64(300'000));
    }

  private:
    // The tester is attached right after the model, so it follows each later signal; in QtTest
    // mode a broken model contract is reported as a test failure. Called once per test, since a
    // second call would replace the model under the old tester.
    void makeModel() {
        m_model = std::make_unique<ProjectsPresenter>();
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    QByteArray m_oldTz;
    std::unique_ptr<FormEnv> m_env;
    std::unique_ptr<ProjectsPresenter> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

namespace {

// Each value is one edit made between two readings of the same list; none is the control, where
// the readings must agree without an edit.
enum class ListChange {
    paymentSaved,
    taskDone,
    projectRenamed,
    projectFinished,
    projectRemoved,
    clientRenamed,
    language,
    none
};

// Every row of the list with every role, as text.
QStringList linesOf(const ProjectsPresenter& model) {
    QStringList out;
    for (int row = 0; row < model.count(); ++row) {
        QStringList values{model.rows()[row].key};
        // A JSON document can be made from maps and lists but not from a bare number or text,
        // while toString() gives nothing for a map. Joining both leaves no role's value out of the
        // comparison.
        for (const QVariant& value : model.rows()[row].values)
            values.append(QString::fromUtf8(
                              QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact)) +
                          value.toString());
        out.append(values.join(u'|'));
    }
    return out;
}

// The list in one column and in two, with each filter and without.
QStringList viewsOf(ProjectsPresenter& model, const QString& clientUuid) {
    // Changes the model as it goes: two column counts times four filters give eight views. At the
    // end the filters are cleared and one column is set again, so the model can be read a second
    // time from the same start.
    QStringList out;
    for (const int columns : {1, 2}) {
        model.setColumns(columns);
        for (int filter = 0; filter < 4; ++filter) {
            // Cleared on each round so that a filter is seen alone and not on top of the one
            // before; round 0 is the unfiltered list.
            model.clearFilters();
            if (filter == 1) model.setQuery(QStringLiteral("project 1"));
            if (filter == 2) model.setStatusFilter(QStringLiteral("active"));
            if (filter == 3) model.setClientFilterValue(clientUuid);
            // A heading before each view keeps rows from one view from passing as rows of the
            // next, and tells which one a difference belongs to.
            out.append(QStringLiteral("columns %1, filter %2").arg(columns).arg(filter));
            out += linesOf(model);
        }
    }
    model.clearFilters();
    model.setColumns(1);
    return out;
}

}  // namespace

void TestProjectsPresenter::aListThatLivedThroughAChangeIsAFreshOne_data() {
    QTest::addColumn<ListChange>("change");
    QTest::newRow("payment saved") << ListChange::paymentSaved;
    QTest::newRow("task done") << ListChange::taskDone;
    QTest::newRow("project renamed") << ListChange::projectRenamed;
    QTest::newRow("project finished") << ListChange::projectFinished;
    QTest::newRow("project removed") << ListChange::projectRemoved;
    QTest::newRow("client renamed") << ListChange::clientRenamed;
    QTest::newRow("another language") << ListChange::language;
    QTest::newRow("nothing") << ListChange::none;
}

// A list that kept its rows, cards and search texts through a change shows
// in one column and in two, under each filter, row by row and value by
// value, what a list made after the change shows.
void TestProjectsPresenter::aListThatLivedThroughAChangeIsAFreshOne() {
    QFETCH(ListChange, change);
    const Client acme = client(500, QStringLiteral("Sara"), QStringLiteral("Acme"));
    // The remainders mix the cases: all six statuses, due days from -3 to 5, every fourth project
    // without a date and every third without a client. Project 7, for example, is active, due in 4
    // days and has the client.
    for (int n = 1; n <= 30; ++n) {
        Project p =
            project(n, ProjectStatus(n % 6), n % 4 ? std::optional(dayAt(n % 9 - 3)) : std::nullopt,
                    n % 3 ? std::optional(acme.uuid) : std::nullopt);
        p.budgetAmount = 1'000'000;
        save(p);
        // Payments take numbers 101 to 130 and tasks 201 to 230, so a change below can hit an
        // existing record by its number.
        pay(100 + n, p.uuid, 10'000 * n);
        task(200 + n, p.uuid, TaskStatus(n % 4));
    }
    makeModel();
    // Finished projects are unfolded so that they are compared too. The walk through the views
    // that follows has its result thrown away: it makes the model build and keep its rows before
    // the change, or there would be nothing outdated to find.
    m_model->setShowFinished(true);
    (void)viewsOf(*m_model, acme.uuid);

    // A failing comparison returns from the test early; the guard puts English back on that path
    // as well.
    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    Project target = *projectsRepoProvider().byUuid(uuidOf(7));
    switch (change) {
        case ListChange::paymentSaved:
            // Number 101 is project 1's own payment, so this replaces its 10,000 with 999,000
            // instead of adding to it.
            pay(101, uuidOf(1), 999'000);
            break;
        case ListChange::taskDone:
            task(208, uuidOf(8), TaskStatus::done);
            break;
        case ListChange::projectRenamed:
            // "Project 7" did not match the query "project 1" and the new title does, so the
            // project has to appear in that view.
            target.title = QStringLiteral("Project 1 renamed");
            save(target);
            break;
        case ListChange::projectFinished:
            // Project 7 was active, so it has to leave the view filtered by that status and move
            // to the finished part.
            target.status = ProjectStatus::done;
            save(target);
            break;
        case ListChange::projectRemoved:
            projectsRepoProvider().remove(target.uuid);
            break;
        case ListChange::clientRenamed: {
            Client renamed = acme;
            // The new name contains the words of the query view, so a kept search text or client
            // name from before would show up as a difference.
            renamed.name = QStringLiteral("Project 1 client");
            clientsRepoProvider().save(renamed);
            break;
        }
        case ListChange::language:
            localizationProvider().setLanguage(QStringLiteral("fa"));
            break;
        case ListChange::none:
            break;
    }
    const QStringList shown = viewsOf(*m_model, acme.uuid);
    // Made after the change and while its language is still set, so it has nothing older to keep
    // and serves as the measure. It needs the same unfolded state as the first model.
    ProjectsPresenter fresh;
    fresh.setShowFinished(true);
    QCOMPARE(shown, viewsOf(fresh, acme.uuid));
    // Keeps the comparison from passing on two nearly empty lists: the eight headings alone would
    // not reach this number.
    QVERIFY(shown.size() > 60);
}

KORVALT_TEST_MAIN(TestProjectsPresenter)

}  // namespace tst_projects_presenter
#include "tst_projects_presenter.moc"
