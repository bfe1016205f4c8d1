/*
 * Implements the app's records: copying with changes, a few derived values such as totals and due
 * dates, and conversion to and from maps. A record is written by toMap, and for most types read
 * back by a Reader specialization that fromMap calls, so the two must agree on key names and on
 * the kind of each value. Derived dates build on local midnight of the current day, taken from
 * DeviceClock. The file also builds the tables of enumeration names, and its last lines
 * instantiate readStored for the record types.
 */
#include "core/models/models.h"

#include "core/finance/money_rules.h"
#include "core/models/record_json.h"
#include "core/models/record_view.h"
#include "core/utils/device_clock.h"

#include <QMetaEnum>
#include <QMetaObject>

#include <limits>

using namespace RecordJson;

// Builds an array in which the enumerator's value is the position of its name, taken from Domain's
// meta-object. Any mismatch stops the program through qFatal, so a wrongly registered enumeration
// shows up the first time its names are asked for and cannot produce wrong names in stored data.
const QLatin1String *EnumNames::of(const char *typeName, std::size_t count) {
    const int at = Domain::staticMetaObject.indexOfEnumerator(typeName);
    if (at < 0) qFatal("record enumeration %s has no QMetaEnum", typeName);
    const QMetaEnum meta = Domain::staticMetaObject.enumerator(at);
    // The count comes from the caller's side and the keys from the meta-object; if they differ, an
    // enumerator is known to one and not to the other.
    if (std::size_t(meta.keyCount()) != count)
        qFatal("record enumeration %s: %d names, %zu values", typeName, meta.keyCount(), count);
    // Kept for the whole run; the names point into the meta-object's text.
    auto *names = new QLatin1String[count];
    for (int i = 0; i < meta.keyCount(); ++i) {
        const int value = meta.value(i);
        // Checked before the value is used as an array position. With a count of 4, a value of 4
        // or -1 would write outside the array.
        if (value < 0 || std::size_t(value) >= count)
            qFatal("record enumeration %s: value %d out of order", typeName, value);
        // Stored by value and not by i, so the table is right even if the enumerators are declared
        // in another order than their values.
        names[value] = QLatin1String(meta.key(i));
    }
    return names;
}

namespace {

// An empty change means "leave the field as it is"; there is no way to clear a plain field, other
// than by giving it an empty value.
template <typename T>
void apply(T& field, const std::optional<T>& change) {
    if (change) field = *change;
}

// For optional fields three cases must be told apart: an empty change keeps the field, a change
// that yields nothing clears it, and a change that yields a value sets it. Hence the call on
// change, whose result is itself optional.
template <typename T>
void apply(std::optional<T>& field, const Clearable<T>& change) {
    if (change) field = change();
}

// The next calendar month's local midnight, on the same day or the month's last.
QDateTime addMonth(const QDateTime& date) {
    const QDate day = date.date();
    // Steps from the first of the month, so the day cannot interfere with finding the next month.
    // For 31 January this is 1 February; the smaller of 31 and 28 then gives 28 February, or 29 in
    // a leap year.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(1);
    return QDate(first.year(), first.month(), qMin(day.day(), first.daysInMonth())).startOfDay();
}

// Brings a wide result back into 64 bits. A value beyond either end becomes that end, where a bare
// cast would wrap and could flip the sign.
qint64 clamped(__int128 value) {
    constexpr qint64 lo = std::numeric_limits<qint64>::min();
    constexpr qint64 hi = std::numeric_limits<qint64>::max();
    return value < lo ? lo : value > hi ? hi : static_cast<qint64>(value);
}

}  // namespace

// Local midnight of the device's current day. The overdue tests and repeat dates of tasks and
// invoices compare against it, so they work in whole days.
QDateTime startOfToday() {
    return DeviceClock::nowLocal().date().startOfDay();
}

// ---------------------------------------------------------------------------

Client Client::copyWith(QString name, QString company, QString phone, QString email,
                        QString notes) const {
    // Unlike the Changes-based copies below, this replaces the five text fields together, so a
    // caller must pass the old text for a field that is to stay. The uuid is kept, and the
    // parameters are taken by value so they can be moved in.
    Client c = *this;
    c.name = std::move(name);
    c.company = std::move(company);
    c.phone = std::move(phone);
    c.email = std::move(email);
    c.notes = std::move(notes);
    return c;
}

// The key names are the stored format. Renaming one here and not in the Reader would make the
// field unreadable, and records already written would still carry the old key.
Json Client::toMap() const {
    return {{"uuid", value(uuid)},   {"name", value(name)},   {"company", value(company)},
            {"phone", value(phone)}, {"email", value(email)}, {"notes", value(notes)}};
}

// The specialization has to stand before fromMap, the first use of Reader<Client>: the language
// forbids specializing a template after it has been implicitly instantiated for that type. The
// other records keep the same order.
template <>
struct RecordJson::Reader<Client> {
    // A template over the map type, so the same field list can read a Json map or another map form
    // that the helpers support. fromMap is the Json case.
    template <class Map>
    static Client read(const Map& map) {
        // Runs first, so the field readers below work on something already checked to be an
        // object; the text names the record kind.
        requireObject(map, "client");
        return {.uuid = RecordJson::uuid(map),
                .name = text(map, "name"),
                .company = text(map, "company"),
                .phone = text(map, "phone"),
                .email = text(map, "email"),
                .notes = text(map, "notes")};
    }
};

Client Client::fromMap(const Json& map) {
    return Reader<Client>::read(map);
}

// ---------------------------------------------------------------------------

Project Project::copyWith(const Changes& changes) const {
    // Starts from a full copy, so the uuid and whatever the changes leave empty carry over. A
    // field added to Changes has no effect until it gets its own apply line here.
    Project p = *this;
    apply(p.title, changes.title);
    apply(p.clientUuid, changes.clientUuid);
    apply(p.description, changes.description);
    apply(p.status, changes.status);
    apply(p.budgetType, changes.budgetType);
    apply(p.budgetAmount, changes.budgetAmount);
    apply(p.hourlyRate, changes.hourlyRate);
    apply(p.monthlyFee, changes.monthlyFee);
    apply(p.startDate, changes.startDate);
    apply(p.dueDate, changes.dueDate);
    apply(p.scope, changes.scope);
    apply(p.revisionsIncluded, changes.revisionsIncluded);
    apply(p.extraRevisionFee, changes.extraRevisionFee);
    apply(p.prepaymentPercent, changes.prepaymentPercent);
    return p;
}

// Amounts for the three budget types are written side by side whatever budgetType says, so
// switching the type and back loses none of them.
Json Project::toMap() const {
    return {{"uuid", value(uuid)},
            {"title", value(title)},
            {"client_uuid", value(clientUuid)},
            {"description", value(description)},
            {"status", value(status)},
            {"budget_type", value(budgetType)},
            {"budget_amount", budgetAmount},
            {"hourly_rate", hourlyRate},
            {"monthly_fee", monthlyFee},
            {"start_date", dateValue(startDate)},
            {"due_date", dateValue(dueDate)},
            {"scope", value(scope)},
            {"revisions_included", revisionsIncluded},
            {"extra_revision_fee", extraRevisionFee},
            {"prepayment_percent", prepaymentPercent}};
}

template <>
struct RecordJson::Reader<Project> {
    template <class Map>
    static Project read(const Map& map) {
        requireObject(map, "project");
        // Designated initializers must follow the order in which the struct declares its members,
        // or the code does not compile. A new field therefore goes at its declared place, not
        // simply at the end.
        return {.uuid = RecordJson::uuid(map),
                .title = text(map, "title"),
                .clientUuid = optionalText(map, "client_uuid"),
                .description = text(map, "description"),
                .status = enumeration<ProjectStatus>(map, "status"),
                .budgetType = enumeration<BudgetType>(map, "budget_type"),
                .budgetAmount = integer(map, "budget_amount"),
                .hourlyRate = integer(map, "hourly_rate"),
                .monthlyFee = integer(map, "monthly_fee"),
                .startDate = optionalDate(map, "start_date"),
                .dueDate = optionalDate(map, "due_date"),
                .scope = text(map, "scope"),
                .revisionsIncluded = integer(map, "revisions_included"),
                .extraRevisionFee = integer(map, "extra_revision_fee"),
                .prepaymentPercent = integer(map, "prepayment_percent")};
    }
};

Project Project::fromMap(const Json& map) {
    return Reader<Project>::read(map);
}

// ---------------------------------------------------------------------------

Milestone Milestone::copyWith(const Changes& changes) const {
    // The uuid and the owning project are copied as they stand: no change is applied to them, so a
    // copy stays the same milestone of the same project.
    Milestone m = *this;
    apply(m.title, changes.title);
    apply(m.amount, changes.amount);
    apply(m.dueDate, changes.dueDate);
    apply(m.status, changes.status);
    apply(m.sort, changes.sort);
    return m;
}

// sort is written with the record, so a milestone's position among its siblings comes back with
// it.
Json Milestone::toMap() const {
    return {{"uuid", value(uuid)}, {"project_uuid", value(projectUuid)}, {"title", value(title)},
            {"amount", amount},    {"due_date", dateValue(dueDate)},     {"status", value(status)},
            {"sort", sort}};
}

template <>
struct RecordJson::Reader<Milestone> {
    template <class Map>
    static Milestone read(const Map& map) {
        requireObject(map, "milestone");
        return {.uuid = RecordJson::uuid(map),
                .projectUuid = text(map, "project_uuid"),
                .title = text(map, "title"),
                .amount = integer(map, "amount"),
                .dueDate = optionalDate(map, "due_date"),
                .status = enumeration<MilestoneStatus>(map, "status"),
                .sort = integer(map, "sort")};
    }
};

Milestone Milestone::fromMap(const Json& map) {
    return Reader<Milestone>::read(map);
}

// ---------------------------------------------------------------------------

Json ChecklistItem::toMap() const {
    // These entries use one-letter keys, which the Reader below must match; it takes a lacking "d"
    // as not done.
    return {{"t", value(text)}, {"d", done}};
}

template <>
struct RecordJson::Reader<ChecklistItem> {
    template <class Map>
    static ChecklistItem read(const Map& map) {
        requireObject(map, "checklist item");
        return {.text = RecordJson::text(map, "t"), .done = boolean(map, "d", false)};
    }
};

ChecklistItem ChecklistItem::fromMap(const Json& map) {
    return Reader<ChecklistItem>::read(map);
}

// SVG is excluded although its type begins with "image/", so "image/png" passes and
// "image/svg+xml" does not. An empty type fails the first test.
bool TaskAttachment::isImage() const {
    return mime.startsWith(u"image/") && mime != u"image/svg+xml";
}

Json TaskAttachment::toMap() const {
    return {{"uuid", value(uuid)}, {"name", value(name)}, {"mime", value(mime)}, {"size", size}};
}

template <>
struct RecordJson::Reader<TaskAttachment> {
    // The fallback type is a generic binary one, so an attachment stored without a mime type is
    // not taken for an image by isImage.
    template <class Map>
    static TaskAttachment read(const Map& map) {
        requireObject(map, "attachment");
        // Unlike a record, an attachment entry may lack its uuid.
        return {.uuid = text(map, "uuid"),
                .name = text(map, "name"),
                .mime = text(map, "mime", QStringLiteral("application/octet-stream")),
                .size = truncatedNumber(map, "size")};
    }
};

TaskAttachment TaskAttachment::fromMap(const Json& map) {
    return Reader<TaskAttachment>::read(map);
}

// ---------------------------------------------------------------------------

TaskItem TaskItem::copyWith(const Changes& changes) const {
    // status and doneAt are applied independently: marking a task done here does not stamp doneAt,
    // and reopening it does not clear it, so the caller sets both. createdAt and the uuid carry
    // over unchanged.
    TaskItem t = *this;
    apply(t.title, changes.title);
    apply(t.note, changes.note);
    apply(t.projectUuid, changes.projectUuid);
    apply(t.status, changes.status);
    apply(t.priority, changes.priority);
    apply(t.dueAt, changes.dueAt);
    apply(t.estimateMinutes, changes.estimateMinutes);
    apply(t.checklist, changes.checklist);
    apply(t.attachments, changes.attachments);
    apply(t.doneAt, changes.doneAt);
    apply(t.repeat, changes.repeat);
    return t;
}

bool TaskItem::isOverdue() const {
    // Measured against midnight, so a task due at 09:00 today is not overdue at 17:00; it becomes
    // so tomorrow. A finished task or one without a due date is not overdue.
    return status != TaskStatus::done && dueAt && *dueAt < startOfToday();
}

// Gives the due date of the following occurrence, or nothing for a task that does not repeat. A
// task without a due date counts from today's midnight. Missed occurrences are skipped, not made
// up: a daily task three days late moves to tomorrow and not to two days ago.
std::optional<QDateTime> TaskItem::nextDueDate() const {
    if (repeat == TaskRepeat::none) return std::nullopt;
    const QDateTime today = startOfToday();
    QDateTime base = dueAt.value_or(today);
    // A late task repeats from today, at midnight.
    if (base < today) base = today;
    // The base is at or after today's midnight by now, so a single step is enough to land after
    // today.
    switch (repeat) {
        case TaskRepeat::daily:
            // One day as 24 × 3600 = 86,400 seconds, added to the base, so a task that is not late
            // is moved on from its own clock time and not from midnight.
            return base.addSecs(86'400);
        case TaskRepeat::weekly:
            return base.addSecs(604'800);
        case TaskRepeat::monthly:
            // addMonth works on the date alone, so a monthly repeat lands on local midnight
            // whatever the clock time was. A task due on the 31st moves to the last day of a
            // shorter month and counts on from there the next time.
            return addMonth(base);
        case TaskRepeat::none:
            // Already returned at the top; the case is listed so that the switch names each repeat
            // kind.
            break;
    }
    return std::nullopt;
}

// Builds the follow-up of a repeating task under the uuid the caller supplies. What describes the
// work is carried over, while what records progress starts afresh. Repeat is kept, so finishing
// the new task can produce another. This object is left as it is, and storing the result is up to
// the caller.
TaskItem TaskItem::nextOccurrence(const QString& newUuid) const {
    QList<ChecklistItem> freshChecklist;
    freshChecklist.reserve(checklist.size());
    // Copies just the text; done is left out of the initializer and takes its default, so ticks
    // from the finished round do not come along.
    for (const ChecklistItem& item : checklist) freshChecklist.append({.text = item.text});
    // dueAt comes from nextDueDate and is therefore empty when the task does not repeat.
    // Attachments are not shared with the new task, and createdAt is the present moment, not the
    // original's.
    return {.uuid = newUuid,
            .title = title,
            .note = note,
            .projectUuid = projectUuid,
            .status = TaskStatus::todo,
            .priority = priority,
            .dueAt = nextDueDate(),
            .estimateMinutes = estimateMinutes,
            .checklist = freshChecklist,
            .attachments = {},
            .createdAt = DeviceClock::nowLocal(),
            .doneAt = std::nullopt,
            .repeat = repeat};
}

Json TaskItem::toMap() const {
    // created_at and done_at are moments and go through instantValue, while due_at is a calendar
    // date and goes through dateValue. The Reader must use the matching kind for each, or times
    // could shift between zones.
    return {{"uuid", value(uuid)},
            {"title", value(title)},
            {"note", value(note)},
            {"project_uuid", value(projectUuid)},
            {"status", value(status)},
            {"priority", value(priority)},
            {"due_at", dateValue(dueAt)},
            {"estimate_minutes", estimateMinutes},
            {"checklist", listValue(checklist)},
            {"attachments", listValue(attachments)},
            {"created_at", instantValue(createdAt)},
            {"done_at", instantValue(doneAt)},
            {"repeat", value(repeat)}};
}

template <>
struct RecordJson::Reader<TaskItem> {
    template <class Map>
    static TaskItem read(const Map& map) {
        requireObject(map, "task");
        // The two lists read their entries as ChecklistItem and TaskAttachment, whose Readers are
        // specialized above; those have to stay ahead of this one.
        return {.uuid = RecordJson::uuid(map),
                .title = text(map, "title"),
                .note = text(map, "note"),
                .projectUuid = optionalText(map, "project_uuid"),
                .status = enumeration<TaskStatus>(map, "status"),
                .priority = enumeration<TaskPriority>(map, "priority"),
                .dueAt = optionalDate(map, "due_at"),
                .estimateMinutes = integer(map, "estimate_minutes"),
                .checklist = list<ChecklistItem>(map, "checklist"),
                .attachments = list<TaskAttachment>(map, "attachments"),
                .createdAt = instant(map, "created_at"),
                .doneAt = optionalInstant(map, "done_at"),
                .repeat = enumeration<TaskRepeat>(map, "repeat")};
    }
};

TaskItem TaskItem::fromMap(const Json& map) {
    return Reader<TaskItem>::read(map);
}

// ---------------------------------------------------------------------------

Json TimeEntry::toMap() const {
    // The start is a moment and the length a plain number of seconds, so no end time is stored
    // that could disagree with them.
    return {{"uuid", value(uuid)},
            {"project_uuid", value(projectUuid)},
            {"task_uuid", value(taskUuid)},
            {"started_at", instantValue(startedAt)},
            {"duration_seconds", durationSeconds},
            {"note", value(note)},
            {"billable", billable}};
}

template <>
struct RecordJson::Reader<TimeEntry> {
    template <class Map>
    static TimeEntry read(const Map& map) {
        requireObject(map, "time entry");
        // billable falls back to true, so an entry stored without the flag counts as billable
        // work. The project is read as plain text, while the task is optional.
        return {.uuid = RecordJson::uuid(map),
                .projectUuid = text(map, "project_uuid"),
                .taskUuid = optionalText(map, "task_uuid"),
                .startedAt = instant(map, "started_at"),
                .durationSeconds = integer(map, "duration_seconds"),
                .note = text(map, "note"),
                .billable = boolean(map, "billable", true)};
    }
};

TimeEntry TimeEntry::fromMap(const Json& map) {
    return Reader<TimeEntry>::read(map);
}

// ---------------------------------------------------------------------------

Json InvoiceItem::toMap() const {
    return {{"title", value(title)}, {"qty", qty}, {"unit_price", unitPrice}};
}

template <>
struct RecordJson::Reader<InvoiceItem> {
    template <class Map>
    static InvoiceItem read(const Map& map) {
        requireObject(map, "invoice item");
        // The quantity falls back to 1, so a line that has just a title and a unit price of 500
        // adds 500 to the subtotal and not 0.
        return {.title = text(map, "title"),
                .qty = integer(map, "qty", 1),
                .unitPrice = integer(map, "unit_price")};
    }
};

InvoiceItem InvoiceItem::fromMap(const Json& map) {
    return Reader<InvoiceItem>::read(map);
}

Invoice Invoice::copyWith(InvoiceStatus newStatus) const {
    // Replaces the status and nothing else; items, discount and tax stay, so the totals of the
    // copy equal the original's.
    Invoice i = *this;
    i.status = newStatus;
    return i;
}

// Sums are taken wide and clamped: a hostile synced record must not overflow.
qint64 Invoice::subtotal() const {
    // For 2 × 500 and 1 × 250 the sum is 1250; with no items it is 0. The cast sits on qty, before
    // the multiplication, because widening the finished product would come too late.
    __int128 sum = 0;
    for (const InvoiceItem& item : items) sum += __int128(item.qty) * item.unitPrice;
    return clamped(sum);
}

qint64 Invoice::total() const {
    // The discount comes off before tax, so tax is charged on the reduced amount. With a subtotal
    // of 1250, a discount of 50 and 9 percent tax, the base is 1200, the tax 108 and the total
    // 1308. A discount above the subtotal gives a negative total.
    const __int128 base = __int128(subtotal()) - discount;
    // Integer division truncates toward zero, also for a negative base.
    return clamped(base + base * taxPercent / 100);
}

bool Invoice::isOverdue() const {
    // Leaves the decision to MoneyRules, which also takes the day to judge by, so the stored
    // status field alone does not answer this.
    return MoneyRules::effectiveStatus(*this, startOfToday()) == InvoiceStatus::overdue;
}

Json Invoice::toMap() const {
    // Holds the inputs and not the results: subtotal and total are absent because they are worked
    // out from items, discount and tax_percent whenever they are asked for. The client's name is
    // stored next to the client's uuid.
    return {{"uuid", value(uuid)},
            {"number", value(number)},
            {"client_uuid", value(clientUuid)},
            {"client_name", value(clientName)},
            {"project_uuid", value(projectUuid)},
            {"issue_date", dateValue(issueDate)},
            {"due_date", dateValue(dueDate)},
            {"items", listValue(items)},
            {"discount", discount},
            {"tax_percent", taxPercent},
            {"status", value(status)},
            {"notes", value(notes)}};
}

template <>
struct RecordJson::Reader<Invoice> {
    template <class Map>
    static Invoice read(const Map& map) {
        requireObject(map, "invoice");
        // The issue date is read with date and the due date with optionalDate: an invoice is
        // expected to have the first, but may lack the second.
        return {.uuid = RecordJson::uuid(map),
                .number = text(map, "number"),
                .clientUuid = optionalText(map, "client_uuid"),
                .clientName = text(map, "client_name"),
                .projectUuid = optionalText(map, "project_uuid"),
                .issueDate = date(map, "issue_date"),
                .dueDate = optionalDate(map, "due_date"),
                .items = list<InvoiceItem>(map, "items"),
                .discount = integer(map, "discount"),
                .taxPercent = integer(map, "tax_percent"),
                .status = enumeration<InvoiceStatus>(map, "status"),
                .notes = text(map, "notes")};
    }
};

Invoice Invoice::fromMap(const Json& map) {
    return Reader<Invoice>::read(map);
}

// ---------------------------------------------------------------------------

Json PaymentRecord::toMap() const {
    // The links to an invoice, a project and a client are separate optional fields, so a payment
    // can carry any combination of them. The two transfer fields are written the same way.
    return {{"uuid", value(uuid)},
            {"amount", amount},
            {"date", dateValue(date)},
            {"method", value(method)},
            {"invoice_uuid", value(invoiceUuid)},
            {"project_uuid", value(projectUuid)},
            {"client_uuid", value(clientUuid)},
            {"note", value(note)},
            {"transfer_invoice_uuid", value(transferInvoiceUuid)},
            {"transfer_group_uuid", value(transferGroupUuid)}};
}

template <>
struct RecordJson::Reader<PaymentRecord> {
    template <class Map>
    static PaymentRecord read(const Map& map) {
        requireObject(map, "payment");
        // The date is read through RecordJson::date, the same kind that toMap writes with
        // dateValue, so a payment belongs to a day and not to a moment in UTC.
        return {.uuid = RecordJson::uuid(map),
                .amount = integer(map, "amount"),
                .date = RecordJson::date(map, "date"),
                .method = enumeration<PayMethod>(map, "method"),
                .invoiceUuid = optionalText(map, "invoice_uuid"),
                .projectUuid = optionalText(map, "project_uuid"),
                .clientUuid = optionalText(map, "client_uuid"),
                .note = text(map, "note"),
                .transferInvoiceUuid = optionalText(map, "transfer_invoice_uuid"),
                // An empty group is no group: a synced "" must not join every other "".
                .transferGroupUuid = nonEmptyText(map, "transfer_group_uuid")};
    }
};

PaymentRecord PaymentRecord::fromMap(const Json& map) {
    return Reader<PaymentRecord>::read(map);
}

// ---------------------------------------------------------------------------

Json NoteItem::toMap() const {
    // updated_at is a moment and uses the instant form, unlike the day-based dates of payments and
    // expenses.
    return {{"uuid", value(uuid)}, {"title", value(title)},
            {"body", value(body)}, {"project_uuid", value(projectUuid)},
            {"pinned", pinned},    {"updated_at", instantValue(updatedAt)}};
}

template <>
struct RecordJson::Reader<NoteItem> {
    template <class Map>
    static NoteItem read(const Map& map) {
        requireObject(map, "note");
        // A note without a pinned flag reads as not pinned, and one without a project simply has
        // no link.
        return {.uuid = RecordJson::uuid(map),
                .title = text(map, "title"),
                .body = text(map, "body"),
                .projectUuid = optionalText(map, "project_uuid"),
                .pinned = boolean(map, "pinned", false),
                .updatedAt = instant(map, "updated_at")};
    }
};

NoteItem NoteItem::fromMap(const Json& map) {
    return Reader<NoteItem>::read(map);
}

// ---------------------------------------------------------------------------

ScopeChange ScopeChange::copyWith(const Changes& changes) const {
    // The uuid, the project and the creation time carry over from the original, so an edited
    // change keeps its identity and its place in time.
    ScopeChange s = *this;
    apply(s.title, changes.title);
    apply(s.description, changes.description);
    apply(s.extraCost, changes.extraCost);
    apply(s.extraDays, changes.extraDays);
    apply(s.status, changes.status);
    return s;
}

// Cost and days are separate numbers, and status says how far the change has come; it is written
// beside them, so the amounts stay on record whatever the status is.
Json ScopeChange::toMap() const {
    return {{"uuid", value(uuid)},     {"project_uuid", value(projectUuid)},
            {"title", value(title)},   {"description", value(description)},
            {"extra_cost", extraCost}, {"extra_days", extraDays},
            {"status", value(status)}, {"created_at", instantValue(createdAt)}};
}

template <>
struct RecordJson::Reader<ScopeChange> {
    template <class Map>
    static ScopeChange read(const Map& map) {
        requireObject(map, "scope change");
        return {.uuid = RecordJson::uuid(map),
                .projectUuid = text(map, "project_uuid"),
                .title = text(map, "title"),
                .description = text(map, "description"),
                .extraCost = integer(map, "extra_cost"),
                .extraDays = integer(map, "extra_days"),
                .status = enumeration<ScopeStatus>(map, "status"),
                .createdAt = instant(map, "created_at")};
    }
};

ScopeChange ScopeChange::fromMap(const Json& map) {
    return Reader<ScopeChange>::read(map);
}

// ---------------------------------------------------------------------------

Json Expense::toMap() const {
    // A flat record with one optional link, to a project; the date is a calendar day like a
    // payment's.
    return {{"uuid", value(uuid)},
            {"amount", amount},
            {"date", dateValue(date)},
            {"category", value(category)},
            {"project_uuid", value(projectUuid)},
            {"note", value(note)}};
}

template <>
struct RecordJson::Reader<Expense> {
    template <class Map>
    static Expense read(const Map& map) {
        requireObject(map, "expense");
        // The category is an enumeration read by its stored name, so renaming an ExpenseCategory
        // enumerator would affect expenses that were already written.
        return {.uuid = RecordJson::uuid(map),
                .amount = integer(map, "amount"),
                .date = RecordJson::date(map, "date"),
                .category = enumeration<ExpenseCategory>(map, "category"),
                .projectUuid = optionalText(map, "project_uuid"),
                .note = text(map, "note")};
    }
};

Expense Expense::fromMap(const Json& map) {
    return Reader<Expense>::read(map);
}

// ---------------------------------------------------------------------------

LedgerEntry LedgerEntry::copyWith(bool newPaid) const {
    // Flips or sets the paid mark on a copy; the link to the rule stays, so the entry can still be
    // matched to the rule it came from.
    LedgerEntry e = *this;
    e.paid = newPaid;
    return e;
}

QDateTime LedgerEntry::remindOn() const {
    // Counts calendar days and then takes local midnight, so month ends and clock changes do not
    // matter. An entry dated 2 March with 3 days' notice reminds on 27 February, or on 28 February
    // in a leap year; 0 days gives the entry's own day.
    return date.date().addDays(-remindDaysBefore).startOfDay();
}

bool LedgerEntry::isOverdue(const QDateTime& now) const {
    // The moment comes from the caller, where the task and invoice versions ask the clock
    // themselves, so a list can be judged against one fixed time. An entry dated today is not
    // overdue yet.
    return !paid && date < now.date().startOfDay();
}

Json LedgerEntry::toMap() const {
    return {{"uuid", value(uuid)},
            {"kind", value(kind)},
            {"title", value(title)},
            {"amount", amount},
            {"date", dateValue(date)},
            {"category", value(category)},
            {"paid", paid},
            {"rule_uuid", value(ruleUuid)},
            {"remind_days_before", remindDaysBefore},
            {"note", value(note)}};
}

template <>
struct RecordJson::Reader<LedgerEntry> {
    template <class Map>
    static LedgerEntry read(const Map& map) {
        requireObject(map, "ledger entry");
        // paid falls back to true, so an entry stored without the flag counts as settled and
        // isOverdue stays false for it.
        return {.uuid = RecordJson::uuid(map),
                .kind = enumeration<LedgerKind>(map, "kind"),
                .title = text(map, "title"),
                .amount = integer(map, "amount"),
                .date = RecordJson::date(map, "date"),
                .category = enumeration<LedgerCategory>(map, "category"),
                .paid = boolean(map, "paid", true),
                .ruleUuid = optionalText(map, "rule_uuid"),
                .remindDaysBefore = integer(map, "remind_days_before"),
                .note = text(map, "note")};
    }
};

LedgerEntry LedgerEntry::fromMap(const Json& map) {
    return Reader<LedgerEntry>::read(map);
}

// ---------------------------------------------------------------------------

Json LedgerRule::toMap() const {
    // The order of keys differs from the order of fields in the Reader, which does no harm: keys
    // are matched by name, while the initializers there follow the struct.
    return {{"uuid", value(uuid)},
            {"kind", value(kind)},
            {"title", value(title)},
            {"amount", amount},
            {"start_date", dateValue(startDate)},
            {"category", value(category)},
            {"day_of_month", dayOfMonth},
            {"end_date", dateValue(endDate)},
            {"active", active},
            {"remind_days_before", remindDaysBefore},
            {"note", value(note)}};
}

template <>
struct RecordJson::Reader<LedgerRule> {
    template <class Map>
    static LedgerRule read(const Map& map) {
        requireObject(map, "ledger rule");
        // The fallbacks describe a working rule: active, on day 1 of the month, with 2 days'
        // notice. Without an end date, endDate stays empty. These differ from LedgerEntry, which
        // names no fallback for its days of notice.
        return {.uuid = RecordJson::uuid(map),
                .kind = enumeration<LedgerKind>(map, "kind"),
                .title = text(map, "title"),
                .amount = integer(map, "amount"),
                .category = enumeration<LedgerCategory>(map, "category"),
                .dayOfMonth = integer(map, "day_of_month", 1),
                .startDate = date(map, "start_date"),
                .endDate = optionalDate(map, "end_date"),
                .active = boolean(map, "active", true),
                .remindDaysBefore = integer(map, "remind_days_before", 2),
                .note = text(map, "note")};
    }
};

LedgerRule LedgerRule::fromMap(const Json& map) {
    return Reader<LedgerRule>::read(map);
}

// ---------------------------------------------------------------------------

QString UserProfile::fullName() const {
    // Trimming removes the joining space when one part is empty: "" and "Smith" give "Smith", and
    // two empty parts give an empty string.
    return (firstName + u' ' + lastName).trimmed();
}

Json UserProfile::toMap() const {
    // The profile is identified by a number under "id", not by a uuid as the other top-level
    // records are.
    return {{"id", id},
            {"first_name", value(firstName)},
            {"last_name", value(lastName)},
            {"mobile", value(mobile)},
            {"email", value(email)},
            {"locale", value(locale)},
            {"job_title", value(jobTitle)},
            {"two_factor_enabled", twoFactorEnabled},
            {"bank_holder_name", value(bankHolderName)},
            {"bank_name", value(bankName)},
            {"bank_card_number", value(bankCardNumber)},
            {"bank_sheba", value(bankSheba)}};
}

// Reads the fields directly instead of through a Reader specialization, since the profile is not
// among the types instantiated for readStored below.
UserProfile UserProfile::fromMap(const Json& map) {
    requireObject(map, "user profile");
    // The locale falls back to "fa", so a profile stored without one still names a language.
    return {.id = integer(map, "id"),
            .firstName = text(map, "first_name"),
            .lastName = text(map, "last_name"),
            .mobile = text(map, "mobile"),
            .email = text(map, "email"),
            .locale = text(map, "locale", QStringLiteral("fa")),
            .jobTitle = optionalText(map, "job_title"),
            .twoFactorEnabled = boolean(map, "two_factor_enabled", false),
            .bankHolderName = text(map, "bank_holder_name"),
            .bankName = text(map, "bank_name"),
            .bankCardNumber = text(map, "bank_card_number"),
            .bankSheba = text(map, "bank_sheba")};
}

// ---------------------------------------------------------------------------

template StoredReading readStored(std::string_view, std::optional<Client>&);
// Explicit instantiations: they compile readStored for the listed record types here, where the
// Reader specializations are visible. A new record type that is to be read this way needs its own
// line; nested types such as ChecklistItem and InvoiceItem have none, as they are read inside
// their parent.
template StoredReading readStored(std::string_view, std::optional<Project>&);
template StoredReading readStored(std::string_view, std::optional<Milestone>&);
template StoredReading readStored(std::string_view, std::optional<TaskItem>&);
template StoredReading readStored(std::string_view, std::optional<TimeEntry>&);
template StoredReading readStored(std::string_view, std::optional<Invoice>&);
template StoredReading readStored(std::string_view, std::optional<PaymentRecord>&);
template StoredReading readStored(std::string_view, std::optional<NoteItem>&);
template StoredReading readStored(std::string_view, std::optional<ScopeChange>&);
template StoredReading readStored(std::string_view, std::optional<Expense>&);
template StoredReading readStored(std::string_view, std::optional<LedgerEntry>&);
template StoredReading readStored(std::string_view, std::optional<LedgerRule>&);

#include "moc_models.cpp"
