/*
 * Checks how the models are read from and written to JSON maps: exact round trips, defaults for
 * absent keys, refusal of wrong types, and the zone in which dates come back. Most table-driven
 * tests go through rewrite(), which picks a model by collection name, calls its fromMap() and
 * returns the toMap() result. Stored samples come from records.json, and single values are swapped
 * in as JSON text to build the odd cases. Time zone and clock are fixed once at the start, since
 * several defaults are the current time.
 */
#include "core/models/models.h"
#include "core/repos/project_templates.h"
#include "core/utils/device_clock.h"
#include "support/test_main.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

namespace tst_models_maps {

namespace {

// Tehran is 3:30 ahead of UTC all of 2024/2025, so local and UTC texts differ.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0));
// The smallest map that a record accepts, so whatever else appears after rewriting it is a
// default.
const Json kUuidOnly = {{"uuid", "0b7c2f0e-5a9e-4f4e-9a43-1d2c3b4a5f60"}};

// Gives every model the same plain function signature, so that rewrite() can keep them in one
// table. An exception from fromMap() passes through to the caller.
template <typename T>
Json rewriteAs(const Json& map) {
    return T::fromMap(map).toMap();
}

// Reads a map as the record type of `collection` ("user" for the profile) and writes it back.
Json rewrite(const QString& collection, const Json& map) {
    // Built on the first call and then reused. A new model needs an entry here before its fixture
    // record or table rows can run.
    static const std::map<QString, std::function<Json(const Json&)>> readers = {
        {Client::kCollection, rewriteAs<Client>},
        {Project::kCollection, rewriteAs<Project>},
        {Milestone::kCollection, rewriteAs<Milestone>},
        {TaskItem::kCollection, rewriteAs<TaskItem>},
        {TimeEntry::kCollection, rewriteAs<TimeEntry>},
        {Invoice::kCollection, rewriteAs<Invoice>},
        {PaymentRecord::kCollection, rewriteAs<PaymentRecord>},
        {NoteItem::kCollection, rewriteAs<NoteItem>},
        {ScopeChange::kCollection, rewriteAs<ScopeChange>},
        {Expense::kCollection, rewriteAs<Expense>},
        {LedgerEntry::kCollection, rewriteAs<LedgerEntry>},
        {LedgerRule::kCollection, rewriteAs<LedgerRule>},
        {ProjectTemplate::kCollection, rewriteAs<ProjectTemplate>},
        {QStringLiteral("user"), rewriteAs<UserProfile>},
    };
    // at() throws for a name without an entry, so an unlisted collection in the fixture makes the
    // test fail instead of being skipped.
    return readers.at(collection)(map);
}

// Reads the file anew on each call, so callers get a copy of their own that they may change. If
// the file cannot be opened, qFatal() ends the whole run, because most tables depend on it.
Json fixture() {
    QFile file(QStringLiteral(KORVALT_TEST_DATA_DIR "/models/records.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture records.json missing");
    return Json::parse(file.readAll().toStdString());
}

// The value is given as JSON source, which lets a row tell 1500 from 1500.0 and from a quoted
// "1500". The map is taken by value, so the caller's copy is untouched; an absent key is added.
Json withValue(Json map, const char *key, const char *valueText) {
    map[key] = Json::parse(valueText);
    return map;
}

// Comparing the serialized text is stricter than comparing the objects: key order and the way a
// number is written count too.
QString dumped(const Json& json) {
    return QString::fromStdString(json.dump());
}

}  // namespace

class TestModelsMaps : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void fixtureRecordsRoundTripByteForByte_data();
    void fixtureRecordsRoundTripByteForByte();
    void uuidOnlyMapReadsAsDefaults_data();
    void uuidOnlyMapReadsAsDefaults();
    void missingOrNonTextUuidFails_data();
    void missingOrNonTextUuidFails();
    void valuesOfTheWrongTypeFail_data();
    void valuesOfTheWrongTypeFail();
    void attachmentSizeTruncatesAnyNumber_data();
    void attachmentSizeTruncatesAnyNumber();
    void enumerationsFallBackOnUnknownValues_data();
    void enumerationsFallBackOnUnknownValues();
    void enumerationNamesAndDebugText();
    void dateFieldsKeepTheirZoneInstantsBecomeLocal_data();
    void dateFieldsKeepTheirZoneInstantsBecomeLocal();
    void unparsableDatesReadAsNoneOrNow();
    void valuesSurviveWritingAndReading();
};

// Unlike a test that moves the clock, none here changes it, so setting it once is enough and no
// hook has to restore it between rows.
void TestModelsMaps::initTestCase() {
    qputenv("TZ", "Asia/Tehran");
    tzset();
    DeviceClock::setSourceForTesting([] { return kNow; });
}

// Hands in an empty source after the last test, which replaces the lambda with the fixed time.
void TestModelsMaps::cleanupTestCase() {
    DeviceClock::setSourceForTesting({});
}

void TestModelsMaps::fixtureRecordsRoundTripByteForByte_data() {
    QTest::addColumn<QString>("collection");
    // The map needs a name of its own: items() only refers to it, and looping over
    // fixture().items() would walk a temporary that is already destroyed.
    const Json all = fixture();
    for (const auto& [key, value] : all.items()) {
        QTest::newRow(key.c_str()) << QString::fromStdString(key);
    }
}

// Reading and writing must neither lose, add nor reorder a key, nor change the form of a value.
// Anything that does would alter stored records merely by loading and saving them.
void TestModelsMaps::fixtureRecordsRoundTripByteForByte() {
    QFETCH(QString, collection);
    const Json stored = fixture().at(collection.toStdString());
    QCOMPARE(dumped(rewrite(collection, stored)), dumped(stored));
}

// Each row spells out the full text expected for a map with nothing but an identifier. This pins
// the set of keys, their order and the default of each. Absent links and optional dates are
// written as null and not left out.
void TestModelsMaps::uuidOnlyMapReadsAsDefaults_data() {
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("expected");
    // Holds the first pair without the opening brace; each row puts the brace before it and
    // continues with a raw string that starts with a comma.
    const QString u = QStringLiteral(R"("uuid":"0b7c2f0e-5a9e-4f4e-9a43-1d2c3b4a5f60")");
    // Required dates read as now (local text); required instants as now in UTC.
    QTest::newRow("client") << "clients"
                            << "{" + u +
                                   R"(,"name":"","company":"","phone":"","email":"","notes":""})";
    // Revisions and prepayment default to 0 for a project, but to 2 and 30 for a template, as the
    // last row shows. The two readers cannot share these defaults.
    QTest::newRow("project active, fixed, 0 revisions, 0 %")
        << "projects"
        << "{" + u +
               R"(,"title":"","client_uuid":null,"description":"","status":"active",)"
               R"("budget_type":"fixed","budget_amount":0,"hourly_rate":0,"monthly_fee":0,)"
               R"("start_date":null,"due_date":null,"scope":"","revisions_included":0,)"
               R"("extra_revision_fee":0,"prepayment_percent":0})";
    QTest::newRow("milestone") << "milestones"
                               << "{" + u +
                                      R"(,"project_uuid":"","title":"","amount":0,"due_date":null,)"
                                      R"("status":"pending","sort":0})";
    // Absent lists come back as empty arrays, not as null. The creation time is an instant: noon
    // in Tehran, written as 08:30 UTC.
    QTest::newRow("task") << "tasks"
                          << "{" + u +
                                 R"(,"title":"","note":"","project_uuid":null,"status":"todo",)"
                                 R"("priority":"medium","due_at":null,"estimate_minutes":0,)"
                                 R"("checklist":[],"attachments":[],)"
                                 R"("created_at":"2025-03-10T08:30:00.000Z","done_at":null,)"
                                 R"("repeat":"none"})";
    QTest::newRow("time entry billable")
        << "time_entries"
        << "{" + u +
               R"(,"project_uuid":"","task_uuid":null,"started_at":"2025-03-10T08:30:00.000Z",)"
               R"("duration_seconds":0,"note":"","billable":true})";
    // The issue date is a date field and so keeps the local noon without a zone suffix, whereas
    // the instants in other rows end in Z. The due date is optional and stays null.
    QTest::newRow("invoice draft issued now")
        << "invoices"
        << "{" + u +
               R"(,"number":"","client_uuid":null,"client_name":"","project_uuid":null,)"
               R"("issue_date":"2025-03-10T12:00:00.000","due_date":null,"items":[],)"
               R"("discount":0,"tax_percent":0,"status":"draft","notes":""})";
    QTest::newRow("payment") << "payment_records"
                             << "{" + u +
                                    R"(,"amount":0,"date":"2025-03-10T12:00:00.000",)"
                                    R"("method":"card","invoice_uuid":null,"project_uuid":null,)"
                                    R"("client_uuid":null,"note":"","transfer_invoice_uuid":null,)"
                                    R"("transfer_group_uuid":null})";
    QTest::newRow("note") << "notes"
                          << "{" + u +
                                 R"(,"title":"","body":"","project_uuid":null,"pinned":false,)"
                                 R"("updated_at":"2025-03-10T08:30:00.000Z"})";
    QTest::newRow("scope change")
        << "scope_changes"
        << "{" + u +
               R"(,"project_uuid":"","title":"","description":"","extra_cost":0,)"
               R"("extra_days":0,"status":"proposed","created_at":"2025-03-10T08:30:00.000Z"})";
    QTest::newRow("expense") << "expenses"
                             << "{" + u +
                                    R"(,"amount":0,"date":"2025-03-10T12:00:00.000",)"
                                    R"("category":"other","project_uuid":null,"note":""})";
    // An entry that does not say whether it is paid counts as paid, so old or partial data does
    // not suddenly appear as outstanding.
    QTest::newRow("ledger entry paid")
        << "ledger_entries"
        << "{" + u +
               R"(,"kind":"expense","title":"","amount":0,"date":"2025-03-10T12:00:00.000",)"
               R"("category":"other","paid":true,"rule_uuid":null,"remind_days_before":0,)"
               R"("note":""})";
    // A rule reminds two days ahead by default, while a single entry, in the row above, has 0.
    QTest::newRow("ledger rule active, day 1, 2 days ahead")
        << "ledger_rules"
        << "{" + u +
               R"(,"kind":"expense","title":"","amount":0,)"
               R"("start_date":"2025-03-10T12:00:00.000","category":"other","day_of_month":1,)"
               R"("end_date":null,"active":true,"remind_days_before":2,"note":""})";
    QTest::newRow("template 2 revisions, 30 %")
        << "project_templates"
        << "{" + u +
               R"(,"name":"","description":"","budget_type":"fixed","budget_amount":0,)"
               R"("hourly_rate":0,"monthly_fee":0,"scope":"","revisions_included":2,)"
               R"("extra_revision_fee":0,"prepayment_percent":30,)"
               R"("created_at":"2025-03-10T08:30:00.000Z"})";
}

void TestModelsMaps::uuidOnlyMapReadsAsDefaults() {
    QFETCH(QString, collection);
    QFETCH(QString, expected);
    QCOMPARE(dumped(rewrite(collection, kUuidOnly)), expected);
}

// The identifier is the one key without a default: absent, null or of another type, it makes the
// read fail. The rows are generated from the fixture, so a collection added there is covered as
// well.
void TestModelsMaps::missingOrNonTextUuidFails_data() {
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("map");
    const Json all = fixture();
    for (const auto& [key, value] : all.items()) {
        // The profile has no uuid and reads even from an empty object, so only the row for a value
        // that is no object applies to it.
        if (key == "user") continue;
        const QString c = QString::fromStdString(key);
        QTest::addRow("%s without uuid", key.c_str()) << c << "{}";
        QTest::addRow("%s numeric uuid", key.c_str()) << c << R"({"uuid":7})";
        QTest::addRow("%s null uuid", key.c_str()) << c << R"({"uuid":null})";
        // An array that merely contains the word uuid must not pass for a map that has the key.
        QTest::addRow("%s not an object", key.c_str()) << c << R"(["uuid"])";
    }
    QTest::newRow("user not an object") << "user"
                                        << "null";
}

void TestModelsMaps::missingOrNonTextUuidFails() {
    QFETCH(QString, collection);
    QFETCH(QString, map);
    // Expects this exact exception type. A mistake in the row's own JSON would raise a different
    // one and so could not pass for a refused record.
    QVERIFY_THROWS_EXCEPTION(RecordTypeError, rewrite(collection, Json::parse(map.toStdString())));
}

// Takes a valid fixture record and replaces one value, so a failure can only come from that value.
// In general null is accepted and reads like an absent key, while a value of another type is
// refused and not converted.
void TestModelsMaps::valuesOfTheWrongTypeFail_data() {
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fails");

    QTest::newRow("integer 1500") << "projects"
                                  << "budget_amount"
                                  << "1500" << false;
    // The number is whole, but the decimal point makes the parser store it as floating point, and
    // integer fields refuse that form.
    QTest::newRow("integer written 1500.0") << "projects"
                                            << "budget_amount"
                                            << "1500.0" << true;
    QTest::newRow("integer with fraction") << "expenses"
                                           << "amount"
                                           << "12.5" << true;
    QTest::newRow("integer as text") << "expenses"
                                     << "amount"
                                     << R"("1500")" << true;
    QTest::newRow("integer as bool") << "milestones"
                                     << "sort"
                                     << "true" << true;
    // This row and the next two mark the limits: both ends of the int64 range are accepted, and
    // one above the maximum is refused instead of wrapping to a negative amount.
    QTest::newRow("integer at int64 max") << "payment_records"
                                          << "amount"
                                          << "9223372036854775807" << false;
    QTest::newRow("integer at int64 min") << "payment_records"
                                          << "amount"
                                          << "-9223372036854775808" << false;
    QTest::newRow("integer beyond int64") << "payment_records"
                                          << "amount"
                                          << "9223372036854775808" << true;
    QTest::newRow("integer null") << "invoices"
                                  << "discount"
                                  << "null" << false;
    QTest::newRow("text as number") << "clients"
                                    << "name"
                                    << "5" << true;
    QTest::newRow("text as list") << "notes"
                                  << "body"
                                  << R"(["a"])" << true;
    QTest::newRow("text null") << "clients"
                               << "name"
                               << "null" << false;
    QTest::newRow("optional text as number") << "projects"
                                             << "client_uuid"
                                             << "5" << true;
    QTest::newRow("optional text as object") << "time_entries"
                                             << "task_uuid"
                                             << "{}" << true;
    QTest::newRow("bool as text") << "time_entries"
                                  << "billable"
                                  << R"("true")" << true;
    // Numbers are not read as flags, not even 0 or 1 style ones.
    QTest::newRow("bool as number") << "notes"
                                    << "pinned"
                                    << "1" << true;
    QTest::newRow("list element not an object") << "tasks"
                                                << "checklist"
                                                << "[1]" << true;
    QTest::newRow("list as object") << "tasks"
                                    << "attachments"
                                    << "{}" << true;
    QTest::newRow("list null") << "invoices"
                               << "items"
                               << "null" << false;
    // The type rules reach into list elements too: one wrong value inside a checklist entry makes
    // the whole task fail.
    QTest::newRow("nested text as bool") << "tasks"
                                         << "checklist"
                                         << R"([{"t":true}])" << true;
    QTest::newRow("nested bool as text") << "tasks"
                                         << "checklist"
                                         << R"([{"d":"yes"}])" << true;
    QTest::newRow("nested qty 1.0") << "invoices"
                                    << "items"
                                    << R"([{"qty":1.0}])" << true;
    QTest::newRow("attachment size as text") << "tasks"
                                             << "attachments"
                                             << R"([{"size":"12"}])" << true;
    // An attachment size may be any kind of number, but it still has to fit into int64 after the
    // fraction is dropped; 1e300 does not.
    QTest::newRow("attachment size beyond int64") << "tasks"
                                                  << "attachments"
                                                  << R"([{"size":1e300}])" << true;
    // Enumerations and dates are the lenient kinds: a value they cannot use leads to a fallback
    // and not to an error. Which fallback is checked by separate tests further down.
    QTest::newRow("enum as number") << "tasks"
                                    << "status"
                                    << "3" << false;
    QTest::newRow("date as number") << "invoices"
                                    << "due_date"
                                    << "20240305" << false;
    // The profile's identifier is a number and follows the same rule as the other integers: 5.0 is
    // refused.
    QTest::newRow("profile id 5.0") << "user"
                                    << "id"
                                    << "5.0" << true;
    QTest::newRow("profile job title as number") << "user"
                                                 << "job_title"
                                                 << "1" << true;
}

void TestModelsMaps::valuesOfTheWrongTypeFail() {
    QFETCH(QString, collection);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, fails);
    // The byte arrays made by toUtf8() live until the end of this statement, so the pointers into
    // them are valid during the call.
    const Json map = withValue(fixture().at(collection.toStdString()), key.toUtf8().constData(),
                               value.toUtf8().constData());
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, rewrite(collection, map));
    } else {
        // Only has to finish without an exception; the value that was read is not compared here.
        rewrite(collection, map);
    }
}

// Sizes are read more loosely than other integers: 12.0 is accepted here, while 1500.0 is refused
// for an amount. The fraction is cut toward zero, so -3.9 gives -3, where rounding down would give
// -4.
void TestModelsMaps::attachmentSizeTruncatesAnyNumber_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("fraction") << "1500.7" << qint64(1500);
    QTest::newRow("negative fraction toward zero") << "-3.9" << qint64(-3);
    QTest::newRow("integer") << "204800" << qint64(204800);
    QTest::newRow("float without fraction") << "12.0" << qint64(12);
    QTest::newRow("null") << "null" << qint64(0);
}

void TestModelsMaps::attachmentSizeTruncatesAnyNumber() {
    QFETCH(QString, size);
    QFETCH(qint64, expected);
    // The map has no identifier, which an attachment accepts, unlike the top-level records.
    const Json map = withValue({{"name", "a.png"}}, "size", size.toUtf8().constData());
    QCOMPARE(TaskAttachment::fromMap(map).size, expected);
}

void TestModelsMaps::enumerationsFallBackOnUnknownValues_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<TaskStatus>("expected");
    QTest::newRow("known") << R"("done")" << TaskStatus::done;
    // Names are matched with their case, so DONE is as unknown as a word that does not exist.
    QTest::newRow("other case") << R"("DONE")" << TaskStatus::todo;
    QTest::newRow("unknown") << R"("archived")" << TaskStatus::todo;
    // A number is not taken as a position in the enumeration. If it were, reordering the values
    // would change the meaning of stored data.
    QTest::newRow("index instead of name") << "3" << TaskStatus::todo;
    QTest::newRow("bool") << "true" << TaskStatus::todo;
    QTest::newRow("null") << "null" << TaskStatus::todo;
}

void TestModelsMaps::enumerationsFallBackOnUnknownValues() {
    QFETCH(QString, status);
    QFETCH(TaskStatus, expected);
    const Json map = withValue(kUuidOnly, "status", status.toUtf8().constData());
    QCOMPARE(TaskItem::fromMap(map).status, expected);
    QCOMPARE(enumFromName<ProjectStatus>(u"archived"), ProjectStatus::active);
}

// The plain name is what gets stored and read back; the debug text puts the type name in front and
// is a separate form.
void TestModelsMaps::enumerationNamesAndDebugText() {
    QCOMPARE(enumName(TaskStatus::done), u"done");
    QCOMPARE(enumDebugText(TaskStatus::done), u"TaskStatus.done");
    QCOMPARE(enumDebugText(MilestoneStatus::inProgress), u"MilestoneStatus.inProgress");
    // A debug line streams the same text, not the one Qt gives its own enums.
    QString streamed;
    // nospace() keeps QDebug from adding a blank after the value, which would break the exact
    // comparison below. The temporary ends with the statement, so its output is complete by then.
    QDebug(&streamed).nospace() << TaskStatus::done;
    QCOMPARE(streamed, u"TaskStatus.done");
    // Pins the number of values and, with the next line, a position counted from zero. Adding or
    // moving a category therefore needs a deliberate change here.
    QCOMPARE(enumValues<LedgerCategory>().size(), 12);
    QCOMPARE(enumValues<LedgerCategory>().indexOf(LedgerCategory::subscription), 8);
    // Every name reads back as its own value.
    for (InvoiceStatus s : enumValues<InvoiceStatus>())
        QCOMPARE(enumFromName<InvoiceStatus>(enumName(s)), s);
    for (LedgerCategory c : enumValues<LedgerCategory>())
        QCOMPARE(enumFromName<LedgerCategory>(enumName(c)), c);
}

// The utcDate column says whether the text names a zone. Text with Z or an offset is kept as UTC,
// so 10:00 at +01:00 becomes 09:00 UTC; text without one is local.
void TestModelsMaps::dateFieldsKeepTheirZoneInstantsBecomeLocal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("utcDate");
    QTest::newRow("day only is local midnight")
        << "2024-03-05" << QDate(2024, 3, 5).startOfDay() << false;
    QTest::newRow("UTC text") << "2024-03-05T10:00:00Z"
                              << QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC) << true;
    QTest::newRow("offset text") << "2024-03-05T10:00:00+01:00"
                                 << QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC) << true;
    QTest::newRow("local text with microseconds")
        << "2024-03-05T10:00:00.123456" << QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 123))
        << false;
}

// Sends the same text through a date field and an instant field. Both must hold the same moment,
// but only the date keeps the zone of its text; for 10:00 UTC, the instant comes back as 13:30
// Tehran time.
void TestModelsMaps::dateFieldsKeepTheirZoneInstantsBecomeLocal() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QFETCH(bool, utcDate);
    const Json stamp = text.toStdString();

    const Invoice invoice = Invoice::fromMap({{"uuid", "i"}, {"issue_date", stamp}});
    QCOMPARE(invoice.issueDate, expected);
    // The zone is checked apart from the value, since two QDateTime objects in different zones are
    // equal when they mean the same moment.
    QCOMPARE(invoice.issueDate.timeSpec(), utcDate ? Qt::UTC : Qt::LocalTime);

    const NoteItem note = NoteItem::fromMap({{"uuid", "n"}, {"updated_at", stamp}});
    QCOMPARE(note.updatedAt, expected);
    QCOMPARE(note.updatedAt.timeSpec(), Qt::LocalTime);
}

// What an unreadable date becomes depends on the field: a required one takes the current time, an
// optional one stays empty. Neither makes the record fail.
void TestModelsMaps::unparsableDatesReadAsNoneOrNow() {
    const Json map = {{"uuid", "p"}, {"date", "next tuesday"}, {"invoice_uuid", nullptr}};
    QCOMPARE(PaymentRecord::fromMap(map).date, kNow);
    // Covers two ways of being unreadable: text that looks like a date but names a day that does
    // not exist, and a number in place of text.
    const Json project = {{"uuid", "p"}, {"start_date", "2024-02-30"}, {"due_date", 20240305}};
    QCOMPARE(Project::fromMap(project).startDate, std::nullopt);
    QCOMPARE(Project::fromMap(project).dueDate, std::nullopt);
}

void TestModelsMaps::valuesSurviveWritingAndReading() {
    // Used for a date field and an instant field alike, so one value shows both zone rules after
    // reading. The 7 ms would reveal a writer that drops milliseconds.
    const QDateTime utcDue(QDate(2024, 3, 5), QTime(10, 0, 0, 7), Qt::UTC);
    const QDateTime localDue(QDate(2024, 3, 6), QTime(9, 15));
    const TaskItem task{.uuid = QStringLiteral("t"),
                        .title = QStringLiteral("ترجمه"),
                        .projectUuid = QStringLiteral("p"),
                        .status = TaskStatus::doing,
                        .dueAt = utcDue,
                        .checklist = {{.text = QStringLiteral("a"), .done = true}},
                        .attachments = {{.uuid = QStringLiteral("f"),
                                         .name = QStringLiteral("x.png"),
                                         .mime = QStringLiteral("image/png"),
                                         .size = 3}},
                        .createdAt = utcDue,
                        .doneAt = localDue,
                        .repeat = TaskRepeat::monthly};
    const TaskItem back = TaskItem::fromMap(task.toMap());
    // Equality does not show that createdAt has come back in local time, so the two lines below
    // check the zones: the due date keeps UTC, the instant does not.
    QCOMPARE(back, task);
    QCOMPARE(back.dueAt->timeSpec(), Qt::UTC);
    QCOMPARE(back.createdAt.timeSpec(), Qt::LocalTime);

    // An empty job title and the fields not set here must survive the trip too, without turning
    // into some other default.
    const UserProfile profile{
        .id = 9, .firstName = QStringLiteral("Ali"), .jobTitle = std::nullopt};
    QCOMPARE(UserProfile::fromMap(profile.toMap()), profile);
    // An empty object is a valid profile, and its language then defaults to fa.
    QCOMPARE(UserProfile::fromMap(Json::object()).locale, u"fa");
}

KORVALT_TEST_GUILESS_MAIN(TestModelsMaps)

}  // namespace tst_models_maps
#include "tst_models_maps.moc"
