/*
 * Fills the app's repositories with one linked set of records in English or Persian, and answers
 * HTTP requests with content that matches them. Seeding first builds the records in memory, where
 * later builders pick earlier records by list position, then saves them and starts a timer on one
 * task. Record dates are offsets from the time passed in, not from the clock. The returned account
 * keeps the same lists, so a test can compare the screen with them. Serving needs a seeded
 * account, because it reads attachment uuids and a note title from fixed positions in those lists.
 */
#include "support/seeded_account.h"

#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "support/fake_http_transport.h"
#include "support/test_images.h"
#include "support/test_uuid.h"
#include "support/ticket_json.h"
#include "support/wait_for.h"

namespace {

// Record numbers, so that each kind keeps its own range of uuids.
enum : int {
    // Each value is a base to which the builders add a list index: the third invoice is 61 + 2 =
    // 63. A kind may grow only until it meets the next base, so payments, which start at 71, have
    // room up to 79 before they would reach the transfer group's 80.
    kClients = 1,
    kProjects = 11,
    kMilestones = 21,
    kScope = 26,
    kTasks = 31,
    kFiles = 41,
    kEntries = 51,
    kInvoices = 61,
    kPayments = 71,
    kTransfer = 80,
    kExpenses = 81,
    kLedger = 91,
    kRules = 96,
    kNotes = 101,
};

class Words {
  public:
    // The match is exact: "fa" picks Persian, and anything else, "fa_IR" included, falls back to
    // English.
    explicit Words(const QString& language) : m_fa(language == QLatin1String("fa")) {}
    [[nodiscard]] QString operator()(const char *en, const char *fa) const {
        return QString::fromUtf8(m_fa ? fa : en);
    }

  private:
    bool m_fa;
};

// The name and type are read as Latin-1, so they must stay plain ASCII; Persian text in UTF-8
// would come out garbled here. The size should come from the bytes that serve() replies with, so
// that the record and the download agree.
TaskAttachment attachment(int n, const char *name, const char *mime, qint64 size) {
    TaskAttachment a;
    a.uuid = uuidOf(n);
    a.name = QString::fromLatin1(name);
    a.mime = QString::fromLatin1(mime);
    a.size = size;
    return a;
}

void addClients(SeededAccount& a, const Words& w) {
    Client sara;
    sara.uuid = uuidOf(kClients);
    sara.name = w("Sara Ahmadi", "سارا احمدی");
    sara.company = w("Noor Studio", "استودیو نور");
    sara.email = QStringLiteral("sara@example.com");
    sara.phone = QStringLiteral("09121112233");
    Client omid;
    omid.uuid = uuidOf(kClients + 1);
    omid.name = w("Omid Karimi", "امید کریمی");
    omid.company = w("Kavir Trading", "بازرگانی کویر");
    // The order matters: addProjects and addMoney take the clients by index.
    a.clients = {sara, omid};
}

// Makes one project for each of three budget types. The second and third start as copies of the
// first, so a field not set again, such as the start date or the included revisions, is shared by
// all three.
void addProjects(SeededAccount& a, const Words& w, const QDateTime& now) {
    Project site;
    site.uuid = uuidOf(kProjects);
    site.title = w("Shop website", "وب‌سایت فروشگاه");
    site.clientUuid = a.clients[0].uuid;
    site.description = w("A new shop with its own checkout.", "فروشگاهی تازه با پرداخت خودش.");
    site.budgetType = BudgetType::fixed;
    site.budgetAmount = 12'000'000;
    site.startDate = now.addDays(-30);
    site.dueDate = now.addDays(20);
    site.scope = w("Home, catalogue and checkout pages.",
                   "صفحه‌های خانه، فهرست و پرداخت.");
    site.revisionsIncluded = 2;
    site.prepaymentPercent = 30;
    Project app = site;
    app.uuid = uuidOf(kProjects + 1);
    app.title = w("Booking app", "اپ رزرو");
    app.clientUuid = a.clients[1].uuid;
    app.budgetType = BudgetType::hourly;
    // The fixed amount copied from the first project is cleared, as this one is priced by its
    // hourly rate.
    app.budgetAmount = 0;
    app.hourlyRate = 450'000;
    app.status = ProjectStatus::review;
    app.dueDate = now.addDays(6);
    Project care = site;
    care.uuid = uuidOf(kProjects + 2);
    care.title = w("Monthly care", "نگهداری ماهانه");
    care.budgetType = BudgetType::retainer;
    care.budgetAmount = 0;
    care.monthlyFee = 4'000'000;
    // The copied due date has to be removed by hand; the retainer runs on without an end.
    care.dueDate.reset();
    // Other builders rely on these positions: 0 is fixed, 1 hourly and 2 retainer. Projects 0 and
    // 2 belong to the first client, project 1 to the second.
    a.projects = {site, app, care};

    Milestone design;
    design.uuid = uuidOf(kMilestones);
    design.projectUuid = site.uuid;
    design.title = w("Design", "طراحی");
    // The two milestones add up to the project's fixed budget: 5,000,000 + 7,000,000 = 12,000,000.
    // Change one of the three and the others must follow.
    design.amount = 5'000'000;
    design.dueDate = now.addDays(-5);
    design.status = MilestoneStatus::delivered;
    Milestone build = design;
    build.uuid = uuidOf(kMilestones + 1);
    build.title = w("Build", "ساخت");
    build.amount = 7'000'000;
    build.dueDate = now.addDays(15);
    build.status = MilestoneStatus::inProgress;
    build.sort = 1;
    a.milestones = {design, build};

    ScopeChange blog;
    blog.uuid = uuidOf(kScope);
    blog.projectUuid = site.uuid;
    blog.title = w("A blog section", "بخش وبلاگ");
    blog.extraCost = 1'500'000;
    blog.extraDays = 4;
    blog.createdAt = now.addDays(-2);
    a.scopeChanges = {blog};
}

// Makes one task per status, then the time entries logged on two of them. Needs the projects in
// place. The tasks are copies of the first, so the checklist has to be emptied where it isn't
// wanted.
void addTasks(SeededAccount& a, const Words& w, const QDateTime& now) {
    const QString site = a.projects[0].uuid;
    const QString app = a.projects[1].uuid;
    TaskItem todo;
    todo.uuid = uuidOf(kTasks);
    todo.title = w("Write the page texts", "نوشتن متن صفحه‌ها");
    todo.projectUuid = site;
    todo.status = TaskStatus::todo;
    todo.priority = TaskPriority::high;
    todo.dueAt = now.addDays(2);
    todo.createdAt = now.addDays(-6);
    todo.checklist = {ChecklistItem{w("Home", "خانه"), true},
                      ChecklistItem{w("About", "درباره ما"), false}};
    TaskItem doing = todo;
    doing.uuid = uuidOf(kTasks + 1);
    doing.title = w("Booking calendar", "تقویم رزرو");
    doing.projectUuid = app;
    doing.status = TaskStatus::doing;
    doing.priority = TaskPriority::urgent;
    doing.dueAt = now.addDays(1);
    doing.checklist = {};
    doing.estimateMinutes = 240;
    doing.attachments = {
        attachment(kFiles, "mockup.png", "image/png", SeededAccount::imageBytes().size())};
    TaskItem blocked = todo;
    blocked.uuid = uuidOf(kTasks + 2);
    blocked.title = w("Payment gateway keys", "کلیدهای درگاه پرداخت");
    blocked.status = TaskStatus::blocked;
    blocked.priority = TaskPriority::medium;
    // Due yesterday and not done, so this is the late task of the set.
    blocked.dueAt = now.addDays(-1);
    blocked.checklist = {};
    blocked.attachments = {attachment(kFiles + 1, "contract.pdf", "application/pdf",
                                      SeededAccount::pdfBytes().size())};
    TaskItem done = todo;
    done.uuid = uuidOf(kTasks + 3);
    done.title = w("Logo", "لوگو");
    done.status = TaskStatus::done;
    done.priority = TaskPriority::low;
    done.dueAt = now.addDays(-4);
    // Finished five days ago against a due date four days ago, so it was done a day early, and a
    // day after its creation six days ago.
    done.doneAt = now.addDays(-5);
    done.checklist = {};
    // serve() looks for the image on task 1 and the PDF on task 2, so keep this order.
    a.tasks = {todo, doing, blocked, done};

    TimeEntry first;
    first.uuid = uuidOf(kEntries);
    first.projectUuid = app;
    first.taskUuid = doing.uuid;
    first.startedAt = now.addDays(-2);
    first.durationSeconds = 5400;
    first.note = w("Calendar layout", "چیدمان تقویم");
    TimeEntry second = first;
    second.uuid = uuidOf(kEntries + 1);
    second.startedAt = now.addDays(-1);
    second.durationSeconds = 2700;
    second.note = w("Review call", "تماس بازبینی");
    // The one entry that isn't billable. The hourly project therefore has 5400 + 2700 = 8100
    // seconds logged, but 5400 billable, which at 450,000 an hour is 675,000.
    second.billable = false;
    TimeEntry third = first;
    third.uuid = uuidOf(kEntries + 2);
    third.projectUuid = site;
    third.taskUuid = todo.uuid;
    third.startedAt = now.addDays(-3);
    third.durationSeconds = 3600;
    third.note = w("Home page", "صفحه خانه");
    a.timeEntries = {first, second, third};
}

// Makes one invoice per status, then payments that fit those statuses, then expenses. Needs
// clients and projects first, and the invoices must be in their list before the payments point
// into it.
void addMoney(SeededAccount& a, const Words& w, const QDateTime& now) {
    const auto invoice = [&](int i, InvoiceStatus status, qint64 total, int project) {
        Invoice v;
        v.uuid = uuidOf(kInvoices + i);
        v.number = QStringLiteral("1404-%1").arg(101 + i);
        v.projectUuid = a.projects[project].uuid;
        v.clientUuid = a.projects[project].clientUuid;
        // Repeats by hand which client owns which project, so it must change together with the
        // clientUuid values set in addProjects.
        v.clientName = project == 1 ? a.clients[1].name : a.clients[0].name;
        v.issueDate = now.addDays(-40 + 5 * i);
        // The shorter term puts the overdue invoice in the past: index 4 is issued 20 days ago and
        // due 10 days ago, while 30 days would make it due 10 days from now.
        v.dueDate = v.issueDate.addDays(status == InvoiceStatus::overdue ? 10 : 30);
        v.items = {InvoiceItem{w("Work", "کار"), 1, total}};
        v.status = status;
        return v;
    };
    a.invoices = {invoice(0, InvoiceStatus::draft, 1'100'000, 0),
                  invoice(1, InvoiceStatus::sent, 2'200'000, 1),
                  invoice(2, InvoiceStatus::partial, 3'300'000, 0),
                  invoice(3, InvoiceStatus::paid, 4'400'000, 2),
                  invoice(4, InvoiceStatus::overdue, 5'500'000, 1),
                  invoice(5, InvoiceStatus::voided, 6'600'000, 0)};

    // A null invoice leaves invoiceUuid unset, for money received on a project without a bill.
    // Otherwise the project index passed must be the invoice's own, since nothing here checks it.
    const auto payment = [&](int i, qint64 amount, const Invoice *on, int project) {
        PaymentRecord p;
        p.uuid = uuidOf(kPayments + i);
        p.amount = amount;
        p.date = now.addDays(-20 + i);
        p.method = PayMethod::transfer;
        if (on) p.invoiceUuid = on->uuid;
        p.projectUuid = a.projects[project].uuid;
        p.clientUuid = a.projects[project].clientUuid;
        return p;
    };
    // Pays 1,000,000 of 3,300,000, leaving 2,300,000 open, which is what makes the invoice
    // partial.
    PaymentRecord partial = payment(0, 1'000'000, &a.invoices[2], 0);
    // The paid invoice was overpaid; its surplus went to the sent one.
    PaymentRecord paid = payment(1, 4'900'000, &a.invoices[3], 2);
    // A transfer is two records with opposite amounts, sharing a group uuid and each naming the
    // other's invoice. The paid invoice ends at 4,900,000 - 500,000 = 4,400,000, its exact total,
    // and the sent one has 500,000 of its 2,200,000. Both halves must change together or money
    // appears from nowhere.
    PaymentRecord giving = payment(2, -500'000, &a.invoices[3], 2);
    giving.transferInvoiceUuid = a.invoices[1].uuid;
    giving.transferGroupUuid = uuidOf(kTransfer);
    PaymentRecord taking = payment(3, 500'000, &a.invoices[1], 1);
    taking.transferInvoiceUuid = a.invoices[3].uuid;
    taking.transferGroupUuid = uuidOf(kTransfer);
    // Equals the first project's prepayment: 30 percent of 12,000,000.
    PaymentRecord deposit = payment(4, 3'600'000, nullptr, 0);
    deposit.method = PayMethod::cash;
    deposit.note = w("Deposit", "پیش‌پرداخت");
    // Equals the monthly fee of the retainer project, 4,000,000.
    PaymentRecord fee = payment(5, 4'000'000, nullptr, 2);
    fee.method = PayMethod::card;
    fee.note = w("February fee", "حق ماهانه بهمن");
    a.payments = {partial, paid, giving, taking, deposit, fee};

    Expense hosting;
    hosting.uuid = uuidOf(kExpenses);
    hosting.amount = 850'000;
    hosting.date = now.addDays(-9);
    hosting.category = ExpenseCategory::software;
    hosting.projectUuid = a.projects[0].uuid;
    hosting.note = w("Hosting", "میزبانی");
    Expense taxi = hosting;
    taxi.uuid = uuidOf(kExpenses + 1);
    taxi.amount = 230'000;
    taxi.date = now.addDays(-4);
    taxi.category = ExpenseCategory::transport;
    // Clears the project copied from the hosting expense, so this cost belongs to none.
    taxi.projectUuid.reset();
    taxi.note = w("Taxi to the client", "تاکسی تا مشتری");
    a.expenses = {hosting, taxi};
}

void addLedger(SeededAccount& a, const Words& w, const QDateTime& now) {
    LedgerRule rent;
    rent.uuid = uuidOf(kRules);
    rent.kind = LedgerKind::expense;
    rent.title = w("Rent", "اجاره");
    rent.amount = 9'000'000;
    rent.category = LedgerCategory::rent;
    rent.dayOfMonth = 5;
    rent.startDate = now.addMonths(-3);
    LedgerRule loan = rent;
    loan.uuid = uuidOf(kRules + 1);
    loan.title = w("Car loan", "وام خودرو");
    loan.amount = 2'500'000;
    loan.category = LedgerCategory::loan;
    loan.dayOfMonth = 20;
    // With the start copied from the rent rule, three months ago, the loan spans twelve months;
    // the rent has no end date.
    loan.endDate = now.addMonths(9);
    a.ledgerRules = {rent, loan};

    LedgerEntry rentPaid;
    rentPaid.uuid = uuidOf(kLedger);
    rentPaid.kind = LedgerKind::expense;
    rentPaid.title = rent.title;
    rentPaid.amount = rent.amount;
    // Falls on the rule's day in the current month, so keep the 5 equal to dayOfMonth. It can lie
    // ahead of now when now is early in the month.
    rentPaid.date = QDateTime(QDate(now.date().year(), now.date().month(), 5), QTime(9, 0));
    rentPaid.category = LedgerCategory::rent;
    rentPaid.ruleUuid = rent.uuid;
    LedgerEntry salary;
    salary.uuid = uuidOf(kLedger + 1);
    salary.kind = LedgerKind::income;
    salary.title = w("Teaching salary", "حقوق تدریس");
    salary.amount = 15'000'000;
    // Counted from now, unlike the rent, so on the last day of a month this entry lands in the
    // next one.
    salary.date = now.addDays(1);
    salary.category = LedgerCategory::salary;
    LedgerEntry groceries;
    groceries.uuid = uuidOf(kLedger + 2);
    groceries.kind = LedgerKind::expense;
    groceries.title = w("Groceries", "خرید خانه");
    groceries.amount = 1'750'000;
    groceries.date = now.addDays(3);
    groceries.category = LedgerCategory::food;
    groceries.paid = false;
    a.ledgerEntries = {rentPaid, salary, groceries};
}

void addNotes(SeededAccount& a, const Words& w, const QDateTime& now) {
    NoteItem call;
    call.uuid = uuidOf(kNotes);
    call.title = w("Call Sara about the menu", "تماس با سارا درباره منو");
    call.body =
        w("Ask about the footer.\nSend the new logo.", "درباره پاورقی بپرس.\nلوگوی تازه را بفرست.");
    // The pinned note is also the older entry in the list order: serve() takes its title as the
    // ticket's subject, so it must stay first.
    call.pinned = true;
    call.updatedAt = now.addDays(-1);
    NoteItem ideas = call;
    ideas.uuid = uuidOf(kNotes + 1);
    ideas.title = w("Ideas for the app", "ایده‌های اپ");
    ideas.body = w("Dark mode first.", "اول حالت تیره.");
    ideas.projectUuid = a.projects[1].uuid;
    ideas.pinned = false;
    ideas.updatedAt = now.addDays(-3);
    a.notes = {call, ideas};
}

template <class T>
void saveAll(EntityRepo<T>& repo, const QList<T>& records) {
    for (const T& record : records) repo.save(record);
}

}  // namespace

// The builders must run in this order, as each of the later ones may read lists filled before it.
// Saving also puts a record after those whose uuids it holds, for example clients, projects,
// invoices, then payments.
SeededAccount SeededAccount::seed(const QString& language, const QDateTime& now) {
    const Words words(language);
    SeededAccount a;
    addClients(a, words);
    addProjects(a, words, now);
    addTasks(a, words, now);
    addMoney(a, words, now);
    addLedger(a, words, now);
    addNotes(a, words, now);

    saveAll(clientsRepoProvider(), a.clients);
    saveAll(projectsRepoProvider(), a.projects);
    saveAll(milestonesRepoProvider(), a.milestones);
    saveAll(scopeChangesRepoProvider(), a.scopeChanges);
    saveAll(tasksRepoProvider(), a.tasks);
    saveAll(timeEntriesRepoProvider(), a.timeEntries);
    saveAll(invoicesRepoProvider(), a.invoices);
    saveAll(paymentRecordsRepoProvider(), a.payments);
    saveAll(expensesRepoProvider(), a.expenses);
    saveAll(ledgerRulesRepoProvider(), a.ledgerRules);
    saveAll(ledgerEntriesRepoProvider(), a.ledgerEntries);
    saveAll(notesRepoProvider(), a.notes);
    // Started last, once the task and its project are saved. The account isn't updated afterwards,
    // so its timeEntries still hold just the three seeded entries.
    waitForTask(
        timerProvider().start(a.timedTask().projectUuid.value_or(QString()), a.timedTask().uuid));
    return a;
}

// The handler keeps its own copies of the uuids and the subject, so it doesn't depend on this
// account staying alive. It stores nothing: the same request gets the same reply.
void SeededAccount::serve(FakeHttpTransport& server) const {
    const QString image = tasks.at(1).attachments.at(0).uuid;
    const QString pdf = tasks.at(2).attachments.at(0).uuid;
    const QString subject = notes.at(0).title;
    server.setHandler([image, pdf, subject](const HttpRequest& request) {
        const auto json = [](const Json& body) {
            return HttpResponse::reply(200, QByteArray::fromStdString(body.dump()));
        };
        // Keeps what follows the API prefix: "/api/v1/tickets" becomes "tickets". Without the
        // prefix the result is empty, and a GET falls through to the last reply.
        const QString path = request.url.path().section(QStringLiteral("/api/v1/"), 1);
        const Json ticket = ticketJson(kTicket, subject.toUtf8().constData(), 1);
        // Writes succeed with an empty object whatever their path, and later reads don't reflect
        // them.
        if (request.method != "GET") return HttpResponse::reply(200, "{}");
        // Matches the end of the path, so the attachment may sit under any parent; the ticket
        // paths below are compared whole.
        if (path.endsWith(QLatin1String("attachments/") + image))
            return HttpResponse::reply(200, imageBytes());
        if (path.endsWith(QLatin1String("attachments/") + pdf))
            return HttpResponse::reply(200, pdfBytes());
        if (path == QLatin1String("tickets")) return json(Json{{"tickets", Json::array({ticket})}});
        if (path == QStringLiteral("tickets/attachments/%1").arg(kTicketImage))
            return HttpResponse::reply(200, imageBytes());
        if (path == QStringLiteral("tickets/%1").arg(kTicket)) {
            const Json screenshot{{"id", kTicketImage},
                                  {"name", "screenshot.png"},
                                  {"mime", "image/png"},
                                  {"size_bytes", imageBytes().size()}};
            const Json messages =
                Json::array({Json{{"id", 1},
                                  {"from_admin", false},
                                  {"body", subject.toStdString()},
                                  {"attachments", Json::array({screenshot})}},
                             Json{{"id", 2}, {"from_admin", true}, {"body", "OK"}}});
            return json(Json{{"ticket", ticket}, {"messages", messages}});
        }
        // An unknown GET gets an empty object with status 200, not an error, so a mistyped path
        // won't show up as a failed request.
        return HttpResponse::reply(200, "{}");
    });
}

// Built on the first call and then reused, so the size in the records and the body served come
// from the same bytes.
QByteArray SeededAccount::imageBytes() {
    static const QByteArray bytes = pngBytes(48, QColor(0x2e, 0x7d, 0x32));
    return bytes;
}

// Just a PDF header and end marker, 15 bytes with no pages: enough for a type and a size, not for
// rendering.
QByteArray SeededAccount::pdfBytes() {
    return QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
}
