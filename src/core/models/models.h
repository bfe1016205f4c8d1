#pragma once

#include "core/models/stored_record.h"

#include <QtCore/qobjectdefs.h>
#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// The records the user keeps and the server syncs. Each record's JSON map is
// both what the local store keeps and what sync carries, so key names, key
// order, date text forms and read defaults are a stored format: change them
// only together with a migration.
//
// Reading is strict about JSON types (fromMap throws RecordTypeError) and
// lenient about enumerations (unknown names fall back) and dates (unparsable
// text reads as none, or as now where a date is required).

// A record map that breaks the reading rules: a missing "uuid", a value of the
// wrong JSON type, a list element that is not an object.
class RecordTypeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Enumerations. The index of a value is its position; the name is what the
// JSON map holds. The views read them by name (Domain.TaskStatus.done, see
// domain_qml.h); C++ names them at global scope.

namespace Domain {
Q_NAMESPACE
// Only scoped names in QML: done and other stand in several enumerations.
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class ProjectStatus { lead, active, paused, review, done, canceled };
Q_ENUM_NS(ProjectStatus)
enum class BudgetType { fixed, hourly, retainer };
Q_ENUM_NS(BudgetType)
enum class MilestoneStatus { pending, inProgress, delivered, approved, paid };
Q_ENUM_NS(MilestoneStatus)
enum class TaskStatus { todo, doing, blocked, done };
Q_ENUM_NS(TaskStatus)
enum class TaskPriority { low, medium, high, urgent };
Q_ENUM_NS(TaskPriority)
enum class TaskRepeat { none, daily, weekly, monthly };
Q_ENUM_NS(TaskRepeat)
enum class InvoiceStatus { draft, sent, partial, paid, overdue, voided };
Q_ENUM_NS(InvoiceStatus)
enum class PayMethod { card, transfer, cash, gateway, other };
Q_ENUM_NS(PayMethod)
enum class ScopeStatus { proposed, approved, rejected };
Q_ENUM_NS(ScopeStatus)
enum class ExpenseCategory { software, hardware, transport, office, outsourcing, tax, other };
Q_ENUM_NS(ExpenseCategory)
enum class LedgerKind { income, expense };
Q_ENUM_NS(LedgerKind)
// subscription is a household expense like rent or bills.
enum class LedgerCategory {
    rent,
    bills,
    loan,
    food,
    transport,
    health,
    education,
    family,
    subscription,
    shopping,
    salary,
    other
};
Q_ENUM_NS(LedgerCategory)
}  // namespace Domain

using Domain::BudgetType;
using Domain::ExpenseCategory;
using Domain::InvoiceStatus;
using Domain::LedgerCategory;
using Domain::LedgerKind;
using Domain::MilestoneStatus;
using Domain::PayMethod;
using Domain::ProjectStatus;
using Domain::ScopeStatus;
using Domain::TaskPriority;
using Domain::TaskRepeat;
using Domain::TaskStatus;

// What the JSON map holds of an enumeration: the names of its QMetaEnum
// (Q_ENUM_NS above, so each name is written once), the value a missing or
// unknown name reads as, and its size. The names are looked up in models.cpp:
// this header, which nearly every file includes, stays free of the
// meta-object headers.
template <typename E>
struct EnumInfo;

#define KORVALT_ENUM_INFO(Type, Fallback, Last)                                        \
    template <>                                                                        \
    struct EnumInfo<Type> {                                                            \
        static constexpr const char *typeName = #Type;                                 \
        static constexpr std::size_t count = static_cast<std::size_t>(Type::Last) + 1; \
        static constexpr Type fallback = Type::Fallback;                               \
    };

KORVALT_ENUM_INFO(ProjectStatus, active, canceled)
KORVALT_ENUM_INFO(BudgetType, fixed, retainer)
KORVALT_ENUM_INFO(MilestoneStatus, pending, paid)
KORVALT_ENUM_INFO(TaskStatus, todo, done)
KORVALT_ENUM_INFO(TaskPriority, medium, urgent)
KORVALT_ENUM_INFO(TaskRepeat, none, monthly)
KORVALT_ENUM_INFO(InvoiceStatus, draft, voided)
KORVALT_ENUM_INFO(PayMethod, card, other)
KORVALT_ENUM_INFO(ScopeStatus, proposed, rejected)
KORVALT_ENUM_INFO(ExpenseCategory, other, other)
KORVALT_ENUM_INFO(LedgerKind, expense, expense)
KORVALT_ENUM_INFO(LedgerCategory, other, other)

#undef KORVALT_ENUM_INFO

template <typename E>
concept RecordEnum = requires {
    EnumInfo<E>::count;
};

namespace EnumNames {
// The names of the Domain enumeration typeName by value, count of them, as
// its QMetaEnum has them. Stops the program when the two disagree: a value
// added after the last one named in EnumInfo.
[[nodiscard]] const QLatin1String *of(const char *typeName, std::size_t count);
}  // namespace EnumNames

// The names of E by value, read once.
template <RecordEnum E>
[[nodiscard]] const QLatin1String *enumNames() {
    static const QLatin1String *const names =
        EnumNames::of(EnumInfo<E>::typeName, EnumInfo<E>::count);
    return names;
}

// "done" for TaskStatus::done.
template <RecordEnum E>
[[nodiscard]] QString enumName(E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < EnumInfo<E>::count ? QString(enumNames<E>()[index]) : QString();
}

// The value named `name`, or the enumeration's fallback for an unknown name.
template <RecordEnum E>
[[nodiscard]] E enumFromName(QStringView name) {
    const QLatin1String *names = enumNames<E>();
    for (std::size_t i = 0; i < EnumInfo<E>::count; ++i) {
        if (name == names[i]) return static_cast<E>(i);
    }
    return EnumInfo<E>::fallback;
}

// "TaskStatus.done": the form debug lines use.
template <RecordEnum E>
[[nodiscard]] QString enumDebugText(E value) {
    return QLatin1String(EnumInfo<E>::typeName) + u'.' + enumName(value);
}

// Every value in declaration order.
template <RecordEnum E>
[[nodiscard]] QList<E> enumValues() {
    QList<E> values;
    for (std::size_t i = 0; i < EnumInfo<E>::count; ++i) values.append(static_cast<E>(i));
    return values;
}

template <RecordEnum E>
QDebug operator<<(QDebug debug, E value) {
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << enumDebugText(value);
    return debug;
}

// ---------------------------------------------------------------------------
// copyWith helpers. A field that may need clearing is passed as a function
// giving its new value (possibly none); an empty function keeps the old value:
//     task.copyWith({.title = u"x"_s, .dueAt = setTo<QDateTime>(std::nullopt)})

template <typename T>
using Clearable = std::function<std::optional<T>()>;

template <typename T>
[[nodiscard]] Clearable<T> setTo(std::optional<T> value) {
    return [value = std::move(value)] { return value; };
}

// Today's local midnight by the device clock.
[[nodiscard]] QDateTime startOfToday();

// ---------------------------------------------------------------------------
// Records. Fields hold the read defaults; a required date left unset is null.

struct Client {
    static constexpr const char *kCollection = "clients";

    QString uuid;
    QString name;
    QString company;
    QString phone;
    QString email;
    QString notes;

    // Every text is given: the client form always edits all five.
    [[nodiscard]] Client copyWith(QString name, QString company, QString phone, QString email,
                                  QString notes) const;

    [[nodiscard]] Json toMap() const;
    static Client fromMap(const Json& map);
    bool operator==(const Client&) const = default;
};

struct Project {
    static constexpr const char *kCollection = "projects";

    QString uuid;
    QString title;
    std::optional<QString> clientUuid;
    QString description;
    ProjectStatus status = ProjectStatus::active;
    BudgetType budgetType = BudgetType::fixed;
    qint64 budgetAmount = 0;
    qint64 hourlyRate = 0;
    qint64 monthlyFee = 0;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> dueDate;
    QString scope;
    qint64 revisionsIncluded = 0;
    qint64 extraRevisionFee = 0;
    qint64 prepaymentPercent = 0;

    struct Changes {
        std::optional<QString> title;
        Clearable<QString> clientUuid;
        std::optional<QString> description;
        std::optional<ProjectStatus> status;
        std::optional<BudgetType> budgetType;
        std::optional<qint64> budgetAmount;
        std::optional<qint64> hourlyRate;
        std::optional<qint64> monthlyFee;
        Clearable<QDateTime> startDate;
        Clearable<QDateTime> dueDate;
        std::optional<QString> scope;
        std::optional<qint64> revisionsIncluded;
        std::optional<qint64> extraRevisionFee;
        std::optional<qint64> prepaymentPercent;
    };
    [[nodiscard]] Project copyWith(const Changes& changes) const;

    [[nodiscard]] Json toMap() const;
    static Project fromMap(const Json& map);
    bool operator==(const Project&) const = default;
};

struct Milestone {
    static constexpr const char *kCollection = "milestones";

    QString uuid;
    QString projectUuid;
    QString title;
    qint64 amount = 0;
    std::optional<QDateTime> dueDate;
    MilestoneStatus status = MilestoneStatus::pending;
    qint64 sort = 0;

    // projectUuid is kept.
    struct Changes {
        std::optional<QString> title;
        std::optional<qint64> amount;
        Clearable<QDateTime> dueDate;
        std::optional<MilestoneStatus> status;
        std::optional<qint64> sort;
    };
    [[nodiscard]] Milestone copyWith(const Changes& changes) const;

    [[nodiscard]] Json toMap() const;
    static Milestone fromMap(const Json& map);
    bool operator==(const Milestone&) const = default;
};

// One line of a task's checklist ("t", "d" in the map).
struct ChecklistItem {
    QString text;
    bool done = false;

    [[nodiscard]] Json toMap() const;
    static ChecklistItem fromMap(const Json& map);
    bool operator==(const ChecklistItem&) const = default;
};

// A file attached to a task; the bytes live on the server.
struct TaskAttachment {
    QString uuid;
    QString name;
    QString mime = QStringLiteral("application/octet-stream");
    qint64 size = 0;

    // SVG is excluded: it is not shown as a picture.
    [[nodiscard]] bool isImage() const;

    [[nodiscard]] Json toMap() const;
    static TaskAttachment fromMap(const Json& map);
    bool operator==(const TaskAttachment&) const = default;
};

struct TaskItem {
    static constexpr const char *kCollection = "tasks";

    QString uuid;
    QString title;
    QString note;
    std::optional<QString> projectUuid;
    TaskStatus status = TaskStatus::todo;
    TaskPriority priority = TaskPriority::medium;
    std::optional<QDateTime> dueAt;
    qint64 estimateMinutes = 0;
    QList<ChecklistItem> checklist;
    QList<TaskAttachment> attachments;
    QDateTime createdAt;
    std::optional<QDateTime> doneAt;
    TaskRepeat repeat = TaskRepeat::none;

    // createdAt is kept.
    struct Changes {
        std::optional<QString> title;
        std::optional<QString> note;
        Clearable<QString> projectUuid;
        std::optional<TaskStatus> status;
        std::optional<TaskPriority> priority;
        Clearable<QDateTime> dueAt;
        std::optional<qint64> estimateMinutes;
        std::optional<QList<ChecklistItem>> checklist;
        std::optional<QList<TaskAttachment>> attachments;
        Clearable<QDateTime> doneAt;
        std::optional<TaskRepeat> repeat;
    };
    [[nodiscard]] TaskItem copyWith(const Changes& changes) const;

    // Not done and due before today's midnight: a task due later today is not overdue.
    [[nodiscard]] bool isOverdue() const;
    // The due date of the next occurrence; none when the task does not repeat.
    [[nodiscard]] std::optional<QDateTime> nextDueDate() const;
    // The next occurrence under a new uuid: open, checklist unticked, no attachments.
    [[nodiscard]] TaskItem nextOccurrence(const QString& uuid) const;

    [[nodiscard]] Json toMap() const;
    static TaskItem fromMap(const Json& map);
    bool operator==(const TaskItem&) const = default;
};

struct TimeEntry {
    static constexpr const char *kCollection = "time_entries";

    QString uuid;
    QString projectUuid;
    std::optional<QString> taskUuid;
    QDateTime startedAt;
    qint64 durationSeconds = 0;
    QString note;
    bool billable = true;

    [[nodiscard]] Json toMap() const;
    static TimeEntry fromMap(const Json& map);
    bool operator==(const TimeEntry&) const = default;
};

struct InvoiceItem {
    QString title;
    qint64 qty = 1;
    qint64 unitPrice = 0;

    [[nodiscard]] Json toMap() const;
    static InvoiceItem fromMap(const Json& map);
    bool operator==(const InvoiceItem&) const = default;
};

struct Invoice {
    static constexpr const char *kCollection = "invoices";

    QString uuid;
    QString number;
    std::optional<QString> clientUuid;
    QString clientName;
    std::optional<QString> projectUuid;
    QDateTime issueDate;
    std::optional<QDateTime> dueDate;
    QList<InvoiceItem> items;
    qint64 discount = 0;
    qint64 taxPercent = 0;
    InvoiceStatus status = InvoiceStatus::draft;
    QString notes;

    [[nodiscard]] Invoice copyWith(InvoiceStatus status) const;

    // Sum of qty × unitPrice.
    [[nodiscard]] qint64 subtotal() const;
    // (subtotal − discount) plus its tax, the tax share truncated toward zero.
    [[nodiscard]] qint64 total() const;
    // Sent, partial or overdue, with a due date before today's midnight.
    [[nodiscard]] bool isOverdue() const;

    [[nodiscard]] Json toMap() const;
    static Invoice fromMap(const Json& map);
    bool operator==(const Invoice&) const = default;
};

struct PaymentRecord {
    static constexpr const char *kCollection = "payment_records";

    QString uuid;
    // Negative on the giving side of a transfer between invoices.
    qint64 amount = 0;
    QDateTime date;
    PayMethod method = PayMethod::card;
    std::optional<QString> invoiceUuid;
    std::optional<QString> projectUuid;
    std::optional<QString> clientUuid;
    QString note;
    std::optional<QString> transferInvoiceUuid;
    std::optional<QString> transferGroupUuid;

    [[nodiscard]] Json toMap() const;
    static PaymentRecord fromMap(const Json& map);
    bool operator==(const PaymentRecord&) const = default;
};

struct NoteItem {
    static constexpr const char *kCollection = "notes";

    QString uuid;
    QString title;
    QString body;
    std::optional<QString> projectUuid;
    bool pinned = false;
    QDateTime updatedAt;

    [[nodiscard]] Json toMap() const;
    static NoteItem fromMap(const Json& map);
    bool operator==(const NoteItem&) const = default;
};

struct ScopeChange {
    static constexpr const char *kCollection = "scope_changes";

    QString uuid;
    QString projectUuid;
    QString title;
    QString description;
    qint64 extraCost = 0;
    qint64 extraDays = 0;
    ScopeStatus status = ScopeStatus::proposed;
    QDateTime createdAt;

    // projectUuid and createdAt are kept.
    struct Changes {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<qint64> extraCost;
        std::optional<qint64> extraDays;
        std::optional<ScopeStatus> status;
    };
    [[nodiscard]] ScopeChange copyWith(const Changes& changes) const;

    [[nodiscard]] Json toMap() const;
    static ScopeChange fromMap(const Json& map);
    bool operator==(const ScopeChange&) const = default;
};

struct Expense {
    static constexpr const char *kCollection = "expenses";

    QString uuid;
    qint64 amount = 0;
    QDateTime date;
    ExpenseCategory category = ExpenseCategory::other;
    std::optional<QString> projectUuid;
    QString note;

    [[nodiscard]] Json toMap() const;
    static Expense fromMap(const Json& map);
    bool operator==(const Expense&) const = default;
};

struct LedgerEntry {
    static constexpr const char *kCollection = "ledger_entries";

    QString uuid;
    LedgerKind kind = LedgerKind::expense;
    QString title;
    qint64 amount = 0;
    QDateTime date;
    LedgerCategory category = LedgerCategory::other;
    bool paid = true;
    std::optional<QString> ruleUuid;
    qint64 remindDaysBefore = 0;
    QString note;

    [[nodiscard]] LedgerEntry copyWith(bool paid) const;

    // Local midnight remindDaysBefore calendar days before date's day.
    [[nodiscard]] QDateTime remindOn() const;
    // Unpaid and dated before the local midnight of now's day.
    [[nodiscard]] bool isOverdue(const QDateTime& now) const;

    [[nodiscard]] Json toMap() const;
    static LedgerEntry fromMap(const Json& map);
    bool operator==(const LedgerEntry&) const = default;
};

// A monthly rule from which ledger entries are materialised.
struct LedgerRule {
    static constexpr const char *kCollection = "ledger_rules";

    QString uuid;
    LedgerKind kind = LedgerKind::expense;
    QString title;
    qint64 amount = 0;
    LedgerCategory category = LedgerCategory::other;
    qint64 dayOfMonth = 1;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    bool active = true;
    qint64 remindDaysBefore = 2;
    QString note;

    // Keys: uuid, kind, title, amount, start_date, category, day_of_month,
    // end_date, active, remind_days_before, note.
    [[nodiscard]] Json toMap() const;
    static LedgerRule fromMap(const Json& map);
    bool operator==(const LedgerRule&) const = default;
};

// ---------------------------------------------------------------------------
// The signed-in account (the setting "user"); not a synced record.

struct UserProfile {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString mobile;
    QString email;
    QString locale = QStringLiteral("fa");
    std::optional<QString> jobTitle;
    bool twoFactorEnabled = false;
    QString bankHolderName;
    QString bankName;
    QString bankCardNumber;
    QString bankSheba;

    // "first last", trimmed.
    [[nodiscard]] QString fullName() const;

    [[nodiscard]] Json toMap() const;
    static UserProfile fromMap(const Json& map);
    bool operator==(const UserProfile&) const = default;
};
