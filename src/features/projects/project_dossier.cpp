/*
 * Produces a project's PDF in stages: gather copies the records out of the repositories, build
 * turns them into finished texts and tables, and blocks arranges these with a PdfKit.
 * exportProjectDossier runs the stages in that order, reports progress and failure in a snack and
 * shares the document. build takes its records only from the gathered data, so its tables and
 * totals describe the same moment. The flag s_exporting admits one export at a time, whichever
 * project it is for.
 */
#include "features/projects/project_dossier.h"

#include "core/accounts/settlement.h"
#include "core/attachments/attachment_service.h"
#include "core/finance/finance_vocab.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/labels/task_labels.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/projects/project_figures.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using InvoiceMoney::addSaturating;

namespace {

// Shared by the whole process and not kept per project. exportProjectDossier sets and clears it;
// exporting() lets others read it.
bool s_exporting = false;

const QString kDot = QStringLiteral("   \u00B7   ");

using l10n::t;

QString withUnit(qint64 amount) {
    return Formats::money(amount) + u' ' + t("common.toman");
}

QString scopeStatusText(ScopeStatus status) {
    switch (status) {
        case ScopeStatus::approved:
            return t("scope.status_approved");
        case ScopeStatus::rejected:
            return t("scope.status_rejected");
        // Leaves the switch for the return below, which also gives a text to a value outside the
        // enumerators. Without a default label, a compiler can warn when a new status is not
        // handled.
        case ScopeStatus::proposed:
            break;
    }
    return t("scope.status_proposed");
}

// Sorts ascending by the key. The sort is stable, so records with equal keys keep their repository
// order. The key is computed anew for each comparison and should stay cheap.
template <class T, class Key>
void sortBy(std::vector<T>& list, Key key) {
    std::stable_sort(list.begin(), list.end(),
                     [&key](const T& a, const T& b) { return key(a) < key(b); });
}

// Numbers the widths from 0 by position, so the list must follow the order of the table's headers.
QMap<int, PdfColumnWidth> widths(std::initializer_list<PdfColumnWidth> list) {
    QMap<int, PdfColumnWidth> out;
    int i = 0;
    for (const PdfColumnWidth& w : list) out.insert(i++, w);
    return out;
}

PdfColumnWidth flex(qreal n) {
    return PdfColumnWidth::flex(n);
}
PdfColumnWidth fixed(qreal n) {
    return PdfColumnWidth::fixed(n);
}

QStringList headers(std::initializer_list<const char *> keys) {
    QStringList out;
    for (const char *key : keys) out << t(key);
    return out;
}

}  // namespace

bool ProjectDossier::exporting() {
    return s_exporting;
}

DossierData DossierData::gather(const Project& project) {
    DossierData d;
    d.project = project;
    d.client = clientsRepoProvider().byUuid(project.clientUuid);
    d.user = sessionProvider().state().user;
    // Wrapped in an optional for the comparisons with tasks and invoices: a record without a
    // project is then unequal to this one and is left out.
    const std::optional<QString> uuid = project.uuid;
    for (const Milestone& m : milestonesRepoProvider().items())
        if (m.projectUuid == project.uuid) d.milestones.push_back(m);
    sortBy(d.milestones, [](const Milestone& m) { return m.sort; });
    for (const TaskItem& task : tasksRepoProvider().items())
        if (task.projectUuid == uuid) d.tasks.push_back(task);
    // A task without a due date is placed by its creation time: one created on the 3rd comes
    // before one due on the 5th.
    sortBy(d.tasks, [](const TaskItem& task) { return task.dueAt.value_or(task.createdAt); });
    for (const ScopeChange& c : scopeChangesRepoProvider().items())
        if (c.projectUuid == project.uuid) d.changes.push_back(c);
    sortBy(d.changes, [](const ScopeChange& c) { return c.createdAt; });
    for (const TimeEntry& e : timeEntriesRepoProvider().items())
        if (e.projectUuid == project.uuid) d.entries.push_back(e);
    sortBy(d.entries, [](const TimeEntry& e) { return e.startedAt; });
    // The full list is kept next to the project's own invoices, because paymentsForDossier and,
    // later, transferLabel are given all invoices.
    d.allInvoices = invoicesRepoProvider().items();
    for (const Invoice& i : d.allInvoices)
        if (i.projectUuid == uuid) d.invoices.push_back(i);
    sortBy(d.invoices, [](const Invoice& i) { return i.issueDate; });
    d.payments =
        paymentsForDossier(project.uuid, paymentRecordsRepoProvider().items(), d.allInvoices);
    sortBy(d.payments, [](const PaymentRecord& p) { return p.date; });
    // The time and the month are fixed here, so build does not read the clock and gives the same
    // figures for the same data.
    d.now = DeviceClock::now();
    d.month = DateRanges::thisMonth();
    return d;
}

DossierTexts DossierBuilder::build(const DossierData& d, bool fa) {
    const Project& p = d.project;
    DossierTexts out;

    const QString part = PdfKit::fileNamePart(p.title, p.uuid);
    // fa decides only the prefix of the file name. The other texts come from t in the current
    // language, so the caller has to derive fa from that same language.
    out.fileName = (fa ? QStringLiteral("پرونده-") : QStringLiteral("project-")) + part +
                   QStringLiteral(".pdf");

    // The payments are the dossier's: its own project's or an invoice of it.
    const ProjectFigures f =
        projectFigures(p, {d.tasks, d.payments, d.entries, d.changes, true}, d.month);
    // The totals come from one projectFigures call, the function the project page uses too, and
    // are not summed again from the tables below.
    const qint64 tracked = f.tracked;
    const qint64 billable = f.billable;
    const qint64 received = f.received;
    const qint64 receivedThisMonth = f.receivedThisMonth;
    const int done = f.doneCount;
    const qint64 approvedExtra = f.approvedExtras;
    const qint64 approvedDays = f.approvedDays;
    // This one figure is printed as the base amount in the summary and, for an hourly budget, also
    // as the billable value in the terms.
    const qint64 base = f.budgetTarget;
    QHash<QString, qint64> perTask;
    // Adds up seconds per task: entries of 1800 and 2700 give 4500. Entries without a task are
    // skipped here but still get a row in the time table. The saturating sum keeps extreme
    // durations from overflowing.
    for (const TimeEntry& e : d.entries) {
        if (e.taskUuid)
            perTask[*e.taskUuid] = addSaturating(perTask.value(*e.taskUuid), e.durationSeconds);
    }
    const bool retainer = p.budgetType == BudgetType::retainer;

    // Header
    out.title = t("projects.dossier_title") + QStringLiteral(" \u2014 ") + p.title;
    // Without a client the line is left out, and the company follows in brackets only if there is
    // one.
    if (d.client) {
        QString line = t("reports.client") + Formats::colon() + d.client->name;
        if (!d.client->company.isEmpty()) line += QStringLiteral(" (") + d.client->company + u')';
        out.headerLines << line;
    }
    out.headerLines << t("projects.status") + Formats::colon() + projectStatusLabel(p.status) +
                           kDot + t("projects.budget") + Formats::colon() +
                           budgetTypeLabel(p.budgetType);
    QString dates = t("projects.start_date") + Formats::colon() + Formats::date(p.startDate);
    if (p.dueDate)
        dates += kDot + t("projects.due_date") + Formats::colon() + Formats::date(*p.dueDate);
    out.headerLines << dates;
    out.headerLines << t("projects.dossier_generated") + Formats::colon() + Formats::date(d.now);

    // Progress is written as done tasks over all tasks, such as 3/8. The digits are converted
    // after joining, so both numbers come out in the same script.
    out.cards = {
        {t("projects.progress"),
         Formats::faDigitsIfFa(QString::number(done) + u'/' + QString::number(d.tasks.size()))},
        {t("reports.tracked_time"), Formats::duration(tracked)},
        {t("projects.received"), withUnit(received)},
    };
    out.description = p.description;

    out.terms << PdfPair{t("projects.budget"), budgetTypeLabel(p.budgetType)};
    // Each budget type has one price that applies to it, so just that one is listed.
    switch (p.budgetType) {
        case BudgetType::fixed:
            out.terms << PdfPair{t("projects.budget_amount"), withUnit(p.budgetAmount)};
            break;
        case BudgetType::hourly:
            out.terms << PdfPair{t("projects.hourly_rate"), withUnit(p.hourlyRate)};
            break;
        case BudgetType::retainer:
            out.terms << PdfPair{t("projects.monthly_fee"), withUnit(p.monthlyFee)};
            break;
    }
    if (p.budgetType == BudgetType::hourly) {
        out.terms << PdfPair{t("projects.billable_time"), Formats::duration(billable)};
        out.terms << PdfPair{t("projects.billable_value"), withUnit(base)};
    }
    // A retainer lists none of these terms. Unlike the chips on the project page, the prepayment
    // is printed even at 0; the extra revision fee still needs a value above 0.
    if (!retainer) {
        out.terms << PdfPair{t("projects.prepayment_percent"),
                             Formats::documentPercent(p.prepaymentPercent)};
        out.terms << PdfPair{t("projects.revisions_included"),
                             Formats::number(p.revisionsIncluded)};
        if (p.extraRevisionFee > 0)
            out.terms << PdfPair{t("projects.extra_revision_fee"), withUnit(p.extraRevisionFee)};
    }
    // The scope section is always printed, so an empty scope needs a text of its own. An empty
    // description needs none, because blocks then drops its section.
    out.scope = p.scope.isEmpty() ? t("projects.dossier_no_scope") : p.scope;

    const QString empty = t("projects.dossier_empty");
    // Lets each time entry find its task's title by uuid without searching the task list again.
    QHash<QString, QString> taskTitles;
    for (const TaskItem& task : d.tasks) taskTitles.insert(task.uuid, task.title);

    // In this table and those below, the headers, the widths and the cells of each row must keep
    // the same number and order; a new column has to be added to all three.
    DossierTable milestones{
        t("projects.tab_milestones"),
        empty,
        headers({"finance.item_title", "finance.amount", "projects.due_date", "projects.status"}),
        {},
        widths({flex(4), fixed(90), fixed(90), fixed(75)})};
    for (const Milestone& m : d.milestones)
        milestones.rows << QStringList{m.title, Formats::money(m.amount), Formats::date(m.dueDate),
                                       milestoneStatusLabel(m.status)};

    DossierTable changes{t("projects.tab_scope"),
                         t("projects.dossier_no_changes"),
                         headers({"projects.dossier_change", "scope.extra_cost", "scope.extra_days",
                                  "projects.status", "reports.col_date"}),
                         {},
                         widths({flex(4), fixed(85), fixed(45), fixed(70), fixed(85)})};
    for (const ScopeChange& c : d.changes) {
        // The description goes on a second line of the title cell and so needs no column of its
        // own.
        const QString title = c.description.isEmpty() ? c.title : c.title + u'\n' + c.description;
        changes.rows << QStringList{title, withUnit(c.extraCost),
                                    Formats::faDigitsIfFa(QString::number(c.extraDays)),
                                    scopeStatusText(c.status), Formats::date(c.createdAt)};
    }

    DossierTable tasks{t("projects.tab_tasks"),
                       empty,
                       headers({"tasks.name", "projects.status", "tasks.due", "tasks.status_done",
                                "reports.col_duration"}),
                       {},
                       widths({flex(4), fixed(70), fixed(85), fixed(85), fixed(60)})};
    for (const TaskItem& task : d.tasks) {
        // A task without entries gives 0 here, which is printed as an empty cell and not as a zero
        // duration.
        const qint64 seconds = perTask.value(task.uuid);
        tasks.rows << QStringList{task.title, taskStatusLabel(task.status),
                                  Formats::date(task.dueAt), Formats::date(task.doneAt),
                                  seconds == 0 ? QString() : Formats::duration(seconds)};
    }

    DossierTable time{
        t("projects.tab_time"),
        empty,
        headers({"reports.col_date", "tasks.name", "reports.col_desc", "reports.col_duration"}),
        {},
        widths({fixed(80), flex(2), flex(3), fixed(58)})};
    const QString notBillable = t("projects.dossier_not_billable");
    for (const TimeEntry& e : d.entries) {
        QString note = e.note;
        // The mark follows an existing note after a dash, or stands alone when the note is empty,
        // so unbillable time can be recognised without a separate column.
        if (!e.billable)
            note = note.isEmpty() ? notBillable : note + QStringLiteral(" \u2014 ") + notBillable;
        // An entry without a task, or with one that is not among the gathered tasks, gets an empty
        // name and still keeps its row.
        time.rows << QStringList{Formats::date(e.startedAt),
                                 e.taskUuid ? taskTitles.value(*e.taskUuid) : QString(), note,
                                 Formats::duration(e.durationSeconds)};
    }

    DossierTable files{
        t("tasks.attachments"),
        empty,
        headers({"projects.dossier_file", "tasks.name", "projects.dossier_file_size"}),
        {},
        widths({flex(4), flex(3), fixed(70)})};
    // Attachments belong to tasks, so the files are listed in task order, each with the title of
    // its task.
    for (const TaskItem& task : d.tasks)
        for (const TaskAttachment& a : task.attachments)
            files.rows << QStringList{a.name, task.title, AttachmentService::shownSize(a.size)};

    DossierTable invoices{t("finance.tab_invoices"),
                          empty,
                          headers({"finance.invoice_number", "finance.issue_date", "finance.total",
                                   "projects.received", "projects.status"}),
                          {},
                          widths({flex(3), fixed(85), fixed(85), fixed(85), fixed(70)})};
    // Grouped from the dossier's own payments. An invoice that received nothing is not an error:
    // value gives 0 for it.
    const auto byInvoice = InvoiceMoney::receivedByInvoice(d.payments);
    for (const Invoice& i : d.invoices)
        invoices.rows << QStringList{
            i.number, Formats::date(i.issueDate), Formats::money(i.total()),
            Formats::money(byInvoice.value(i.uuid)), invoiceStatusLabel(i.status)};

    DossierTable payments{
        t("finance.payments_section"),
        empty,
        headers({"reports.col_date", "finance.method", "reports.col_desc", "finance.amount"}),
        {},
        widths({fixed(90), fixed(75), flex(4), fixed(95)})};
    for (const PaymentRecord& r : d.payments) {
        const bool transfer = MoneyRules::isTransfer(r);
        QString amount = Formats::money(r.amount);
        if (transfer) {
            // The smallest qint64 has no positive counterpart, so std::abs would overflow on it;
            // the largest value is used instead, which is 1 less than the true magnitude.
            const qint64 magnitude = r.amount == std::numeric_limits<qint64>::min()
                                         ? std::numeric_limits<qint64>::max()
                                         : std::abs(r.amount);
            // A transfer shows its direction: -500 becomes a minus sign and 500, while 500 gets a
            // plus. Taking the magnitude first avoids a second sign from the formatter. Other
            // payments keep the plain amount.
            amount = (r.amount < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                     Formats::money(magnitude);
        }
        // A transfer has its own method text, and a label made from the invoices takes the place
        // of the note.
        payments.rows << QStringList{
            Formats::date(r.date),
            transfer ? t("finance.transfer_method") : payMethodLabel(r.method),
            transfer ? Settlement::transferLabel(d.allInvoices, r) : r.note, amount};
    }
    // blocks prints the tables in this order.
    out.tables = {milestones, changes, tasks, time, files, invoices, payments};

    // The same text labels the total row below, and blocks passes it to totalsBox along with the
    // rows. Both must stay identical. A retainer's summary has no row built from it.
    out.emphasis = t("projects.dossier_final_total");
    if (retainer) {
        out.summary = {{t("projects.monthly_fee"), withUnit(p.monthlyFee)},
                       {t("projects.received_this_month"), withUnit(receivedThisMonth)},
                       {t("projects.remaining_this_month"), withUnit(f.remainingThisMonth)},
                       {t("projects.received_total"), withUnit(received)}};
    } else {
        const qint64 total = f.contractTotal;
        out.summary << PdfPair{t("projects.dossier_base_amount"), withUnit(base)};
        // Extras and additional days are listed only above 0, so a project without approved
        // changes goes straight from the base amount to the total.
        if (approvedExtra > 0)
            out.summary << PdfPair{t("projects.dossier_approved_extra"), withUnit(approvedExtra)};
        if (approvedDays > 0)
            out.summary << PdfPair{t("projects.dossier_approved_days"),
                                   Formats::number(approvedDays)};
        out.summary << PdfPair{out.emphasis, withUnit(total)};
        out.summary << PdfPair{t("projects.received"), withUnit(received)};
        out.summary << PdfPair{t("finance.remaining"), withUnit(f.remaining)};
    }
    out.signatureNote = t("projects.dossier_signoff_note");
    // A missing user or client leaves an empty name, but both parties keep their place in the
    // signature block.
    out.parties = {{t("projects.dossier_contractor"), d.user ? d.user->fullName() : QString()},
                   {t("projects.dossier_client"), d.client ? d.client->name : QString()}};
    return out;
}

// Decides the order of the document and computes no figures. The section titles that are not part
// of the texts are translated here, so they take the language in use when the layout callback
// runs.
QList<PdfBlock> DossierBuilder::blocks(const PdfKit& kit, const DossierTexts& x) {
    QList<PdfBlock> out;
    out << kit.header(x.title, x.headerLines) << kit.spacer(14) << kit.summaryCards(x.cards);
    if (!x.description.isEmpty())
        out << kit.sectionTitle(t("projects.description")) << kit.paragraph(x.description);
    out << kit.sectionTitle(t("projects.dossier_terms")) << kit.totalsBox(x.terms);
    out << kit.sectionTitle(t("projects.scope")) << kit.paragraph(x.scope);
    // A table without rows keeps its title and headers and is given its empty text, so no section
    // disappears.
    for (const DossierTable& table : x.tables)
        out << kit.sectionTitle(table.title)
            << kit.table(table.emptyText, table.headers, table.rows, table.widths);
    out << kit.sectionTitle(t("projects.financial_summary"))
        << kit.totalsBox(x.summary, x.emphasis);
    out << kit.sectionTitle(t("projects.dossier_signoff"))
        << kit.signatures(t("reports.col_date"), x.signatureNote, x.parties,
                          t("projects.dossier_signature"));
    return out;
}

// Both parameters are taken by value because the coroutine outlives the call that started it, and
// references could dangle after the first wait.
QCoro::Task<void> exportProjectDossier(QPointer<QObject> view, Project project) {
    // A missing view or an export already running ends the call silently, before any snack is
    // touched.
    if (!view || s_exporting) co_return;
    // Set before the first wait, so a second request made while the PDF is being built already
    // finds it.
    s_exporting = true;
    // The destructor resets the flag on every way out: success, failure, or the coroutine being
    // destroyed while it waits. Without it, one interrupted export would block all later ones.
    struct Clear {
        ~Clear() { s_exporting = false; }
    } clear;
    const bool fa = localizationProvider().language() == QStringLiteral("fa");
    auto *snack = &toolkitSnackBarProvider();
    snack->removeAll();
    snack->show(t("reports.pdf_building"));
    try {
        // The records are gathered and turned into text before the first wait, so events handled
        // during the waits cannot mix older and newer data in one document.
        const DossierTexts texts = DossierBuilder::build(DossierData::gather(project), fa);
        const PdfKit kit = co_await PdfKit::load(fa);
        // The callback owns copies of the kit and the texts, so it does not depend on this
        // coroutine's local variables when a page layout is requested.
        PdfDocument document = kit.document(
            [kit, texts](const PdfPageContext&) { return DossierBuilder::blocks(kit, texts); });
        co_await PdfKit::share(std::move(document), texts.fileName);
    } catch (...) {
        // The snack is the whole report of a failed export.
        snack->show(t("reports.pdf_failed"));
    }
}
