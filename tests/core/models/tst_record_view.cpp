/*
 * Holds the direct text reader for stored records to the results of the usual route, which parses
 * the envelope into a tree and builds the record from it. Each text goes through both routes, and
 * each route boils its outcome down to a short string, so that records, tombstones and refusals
 * compare alike. The direct route may also answer "undecided", and the table of rows fixes for
 * which texts it must. Random, truncated, altered and very deeply nested texts then look for
 * disagreement beyond the table. The last tests check member lookup and nested objects on the view
 * alone. The time zone and clock are fixed before the first test.
 */
#include "core/models/models.h"
#include "core/models/record_view.h"
#include "core/models/stored_record.h"
#include "core/repos/project_templates.h"
#include "core/utils/device_clock.h"
#include "support/test_main.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace tst_record_view {

namespace {

// A fixed moment, so that any value taken from the clock is the same however often a text is read.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0));

// What the usual decoding makes of an envelope's text: the envelope parsed
// into a tree, then its payload read by the record type.
template <typename T>
QString throughTheTree(const std::string& text) {
    StoredRecord r;
    try {
        // A bad envelope and a bad payload give different strings, so a mismatch shows which step
        // refused the text.
        r = StoredRecord::decode(text);
    } catch (const std::exception&) {
        return QStringLiteral("unreadable envelope");
    }
    // Checked before the payload is touched: a deleted envelope with {"title":5} as its payload is
    // still a tombstone, not an unreadable record.
    if (r.deleted) return QStringLiteral("tombstone");
    try {
        // Dumps the rebuilt record, not the payload, so the comparison covers only what the record
        // type kept of the text.
        return QString::fromStdString(T::fromMap(r.payload).toMap().dump());
    } catch (const std::exception&) {
        return QStringLiteral("unreadable record");
    }
}

// What reading the text straight into the record makes of it; "undecided"
// leaves it to the usual decoding.
template <typename T>
QString straight(const std::string& text, bool& same) {
    std::optional<T> item;
    switch (readStored(text, item)) {
        case StoredReading::Record: {
            // Decoded outside any try block: if the reader claims a record that the tree refuses,
            // the exception leaves this function and the calling test sees it.
            StoredRecord r = StoredRecord::decode(text);
            // Compares the objects as well as the dumps, since a field that toMap does not write
            // could differ without showing in the text.
            same = *item == T::fromMap(r.payload);
            return QString::fromStdString(item->toMap().dump());
        }
        case StoredReading::Tombstone:
            same = true;
            return QStringLiteral("tombstone");
        case StoredReading::Undecided:
            // There is no record to compare, so the flag must not report a difference by itself.
            same = true;
            return QStringLiteral("undecided");
    }
    return {};
}

using Reading = std::function<QString(const std::string&, bool&)>;
using TreeReading = std::function<QString(const std::string&)>;

// Pairs both routes for one record type behind plain function types, so that tests can choose the
// type at run time from a collection name. A new record type in the fixture needs an entry here.
std::pair<TreeReading, Reading> readersOf(const QString& collection) {
    static const std::map<QString, std::pair<TreeReading, Reading>> readers = {
        {Client::kCollection, {throughTheTree<Client>, straight<Client>}},
        {Project::kCollection, {throughTheTree<Project>, straight<Project>}},
        {Milestone::kCollection, {throughTheTree<Milestone>, straight<Milestone>}},
        {TaskItem::kCollection, {throughTheTree<TaskItem>, straight<TaskItem>}},
        {TimeEntry::kCollection, {throughTheTree<TimeEntry>, straight<TimeEntry>}},
        {Invoice::kCollection, {throughTheTree<Invoice>, straight<Invoice>}},
        {PaymentRecord::kCollection, {throughTheTree<PaymentRecord>, straight<PaymentRecord>}},
        {NoteItem::kCollection, {throughTheTree<NoteItem>, straight<NoteItem>}},
        {ScopeChange::kCollection, {throughTheTree<ScopeChange>, straight<ScopeChange>}},
        {Expense::kCollection, {throughTheTree<Expense>, straight<Expense>}},
        {LedgerEntry::kCollection, {throughTheTree<LedgerEntry>, straight<LedgerEntry>}},
        {LedgerRule::kCollection, {throughTheTree<LedgerRule>, straight<LedgerRule>}},
        {ProjectTemplate::kCollection,
         {throughTheTree<ProjectTemplate>, straight<ProjectTemplate>}},
    };
    // at() throws for a name that is not listed, so an unknown collection cannot pass unnoticed.
    return readers.at(collection);
}

Json fixture() {
    QFile file(QStringLiteral(KORVALT_TEST_DATA_DIR "/models/records.json"));
    // qFatal ends the whole run, because without the fixture the loops over it would have nothing
    // to check.
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture records.json missing");
    return Json::parse(file.readAll().toStdString());
}

QByteArray envelopeOf(const Json& payload, bool deleted = false) {
    // The values are matched by position, so their order must follow the field order of
    // StoredRecord. A payload without a uuid gets "k" as the envelope's.
    const StoredRecord r{QString::fromStdString(payload.value("uuid", std::string("k"))),
                         payload,
                         1'700'000'000'000,
                         deleted,
                         true,
                         false};
    return QByteArray::fromStdString(r.encode());
}

// An envelope around a payload given as text.
QByteArray envelopeAround(const QByteArray& payload) {
    // The payload is pasted in unchecked. That lets malformed JSON, odd number spellings and
    // repeated names reach the readers; going through a Json value would reject or merge them.
    return R"({"uuid":"k","payload":)" + payload +
           R"(,"updated_ms":1700000000000,"deleted":false,"dirty":true,"blocked":false})";
}

// The closing brace is left off on purpose: rows append further members, each starting with a
// comma, and then add the brace.
const QByteArray kTask = R"({"uuid":"t1","title":"Sketch","status":"done",)"
                         R"("checklist":[{"t":"a","d":true}],"created_at":"2024-03-01T06:30:00Z")";

}  // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase first and
// cleanupTestCase last. A slot ending in _data fills the rows for the slot of the same name
// without that ending, so the two names must change together.
class TestRecordView : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void readsAsTheParsedTreeDoes_data();
    void readsAsTheParsedTreeDoes();
    void textReadsAsTheParserReadsIt();
    void everyCutAndFlippedByteReadsAsTheTreeOrIsLeftToIt();
    void hostileNestingIsLeftToTheTree();
    void findsAMemberByItsName_data();
    void findsAMemberByItsName();
    void readsTheNestedObjectNamedAndNoOther_data();
    void readsTheNestedObjectNamedAndNoOther();
};

void TestRecordView::initTestCase() {
    // A zone away from UTC makes a mix-up of local time and UTC visible: 06:30Z on 2024-03-01 is
    // 10:00 in Tehran. tzset makes the C library take up the new value.
    qputenv("TZ", "Asia/Tehran");
    tzset();
    DeviceClock::setSourceForTesting([] { return kNow; });
}

void TestRecordView::cleanupTestCase() {
    DeviceClock::setSourceForTesting({});
}

// A row marked true must be read directly and agree with the tree. A row marked false must come
// back undecided, so a change that makes the reader accept more fails here too until the row is
// updated.
void TestRecordView::readsAsTheParsedTreeDoes_data() {
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QByteArray>("text");
    // Read straight into the record, not left to the tree.
    QTest::addColumn<bool>("straight");

    const Json all = fixture();
    for (const auto& [key, value] : all.items()) {
        // readersOf lists no reader for this key, so the lookup would throw.
        if (key == "user") continue;
        const QString c = QString::fromStdString(key);
        QTest::addRow("%s as stored", key.c_str()) << c << envelopeOf(value) << true;
        QTest::addRow("%s tombstone", key.c_str()) << c << envelopeOf(value, true) << true;
        // Parsing and dumping again puts line breaks and spaces between the tokens; the last
        // argument keeps non-ASCII text as raw UTF-8 instead of escapes.
        QTest::addRow("%s indented", key.c_str())
            << c
            << QByteArray::fromStdString(
                   Json::parse(envelopeOf(value).toStdString()).dump(2, ' ', false))
            << true;
        QTest::addRow("%s uuid only", key.c_str())
            << c << envelopeAround(R"({"uuid":"u"})") << true;
        // Together with the row above this shows that uuid is the one member needed for a direct
        // reading: {"uuid":"u"} is enough, {} is not.
        QTest::addRow("%s without uuid", key.c_str()) << c << envelopeAround("{}") << false;
    }

    // Builds a whole task from kTask, the extra members and the closing brace. Members of kTask
    // named again in the extra text become duplicates.
    const auto task = [](const char *name, const QByteArray& extra, bool direct) {
        QTest::newRow(name) << QStringLiteral("tasks") << envelopeAround(kTask + extra + "}")
                            << direct;
    };
    task("escapes", R"(,"note":"a\"b\\c\/d\b\f\n\r\t")", true);
    task("unicode escapes", R"(,"note":"\u00e9\u0645\ud83d\ude00\u0000")", true);
    task("raw UTF-8", ",\"note\":\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xf0\x9f\x98\x80\"", true);
    task("lone low surrogate", R"(,"note":"\udc00")", false);
    task("high surrogate alone", R"(,"note":"\ud83d x")", false);
    task("bad escape", R"(,"note":"\x")", false);
    // 0xC3 announces a two-byte character, but 0x28 is a plain bracket and not a continuation
    // byte.
    task("invalid UTF-8", ",\"note\":\"\xc3\x28\"", false);
    // These two bytes would spell "/" (0x2F), which UTF-8 allows only as a single byte.
    task("overlong UTF-8", ",\"note\":\"\xc0\xaf\"", false);
    // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 may not encode.
    task("UTF-8 surrogate", ",\"note\":\"\xed\xa0\x80\"", false);
    // Not a raw string literal, so a real tab byte lands in the text; JSON allows it there only as
    // an escape.
    task("raw control character", ",\"note\":\"a\tb\"", false);
    task("repeated name, last wins", R"(,"title":"first","title":"second")", true);
    // With the title in kTask this makes three. Only the last one's type counts, so the 5 in the
    // middle must not send the text to the tree.
    task("repeated name, wrong type first", R"(,"title":5,"title":"second")", true);
    task("repeated name, wrong type last", R"(,"title":"first","title":5)", false);
    // The escape spells "n", so the name is really "note". An escaped name in the payload is left
    // to the tree rather than being skipped as unknown.
    task("escaped member name", R"(,"\u006eote":"named by an escape")", false);
    task("unknown members kept out", R"(,"x":{"a":[1,2.5,{"b":null}],"c":true},"y":[])", true);
    task("null fields read as defaults", R"(,"note":null,"due_at":null,"attachments":null)", true);
    task("text for a number", R"(,"estimate_minutes":"90")", false);
    task("integer 5.0", R"(,"estimate_minutes":5.0)", false);
    task("integer with exponent", R"(,"estimate_minutes":1e2)", false);
    // The digits without their sign are one more than the largest int64, so a reader that builds
    // the positive number first and then negates it would overflow.
    task("integer at int64 min", R"(,"estimate_minutes":-9223372036854775808)", true);
    // The same digits as the int64 minimum, but without the sign they no longer fit.
    task("integer beyond int64", R"(,"estimate_minutes":9223372036854775808)", false);
    task("integer beyond uint64", R"(,"estimate_minutes":99999999999999999999)", false);
    task("negative zero", R"(,"estimate_minutes":-0)", true);
    task("leading zero", R"(,"estimate_minutes":07)", false);
    task("bare minus", R"(,"estimate_minutes":-)", false);
    task("fraction without digits", R"(,"estimate_minutes":1.)", false);
    task("attachment size with a fraction",
         R"(,"attachments":[{"uuid":"a","name":"n","size":1500.7}])", false);
    task("attachment size as text", R"(,"attachments":[{"name":"n","size":"12"}])", false);
    task("list element not an object", R"(,"checklist":[1])", false);
    task("date as number", R"(,"due_at":20240305)", false);
    task("date as bool", R"(,"due_at":true)", false);
    // The type is right and only the content is not a date, so this is read directly, unlike the
    // number and the bool above.
    task("unparsable date text", R"(,"due_at":"soon")", true);
    task("enum as number", R"(,"priority":3)", true);
    task("bad literal", R"(,"note":nul)", false);
    task("literal run on", R"(,"note":nullx)", false);
    task("missing comma", R"( "note":"x")", false);
    task("trailing comma", R"(,"note":"x",)", false);
    QByteArray deep = ",\"x\":";
    for (int i = 0; i < 100; ++i) deep += '[';
    for (int i = 0; i < 100; ++i) deep += ']';
    // The 100 brackets are balanced and the JSON is valid, so depth alone makes the reader give
    // up, even in a member the record would ignore.
    task("deep nesting in an unknown member", deep, false);
    QByteArray many;
    for (int i = 0; i < 40; ++i)
        many += ",\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    // kTask brings five members, so the payload has 45. Each is valid; their number is what leaves
    // the text to the tree.
    task("many members", many, false);

    // Takes the complete text as given, for rows about the envelope itself.
    const auto envelope = [](const char *name, const QByteArray& text, bool direct) {
        QTest::newRow(name) << QStringLiteral("tasks") << text << direct;
    };
    const QByteArray good = envelopeAround(kTask + "}");
    envelope("byte order mark", "\xef\xbb\xbf" + good, false);
    envelope("trailing text", good + "x", false);
    envelope("trailing whitespace", good + " \n", true);
    // Drops "alse}" from the end, so the text stops inside a literal at "blocked":f.
    envelope("cut short", good.left(good.size() - 5), false);
    envelope("empty", "", false);
    envelope("not an object", "[]", false);
    envelope("payload not an object", R"({"uuid":"k","payload":[]})", false);
    envelope("numeric uuid", R"({"uuid":5,"payload":{"uuid":"t"}})", false);
    // Missing flags and a missing stamp are no reason to turn to the tree, and neither are null
    // flags in the next row.
    envelope("no flags, no stamp", R"({"uuid":"k","payload":{"uuid":"t"}})", true);
    envelope("null flags", R"({"uuid":"k","payload":{"uuid":"t"},"deleted":null,"dirty":null})",
             true);
    envelope("flag as text", R"({"uuid":"k","payload":{"uuid":"t"},"deleted":"no"})", false);
    envelope("stamp as float", R"({"uuid":"k","payload":{"uuid":"t"},"updated_ms":1.5})", false);
    envelope("stamp beyond int64",
             R"({"uuid":"k","payload":{"uuid":"t"},"updated_ms":9223372036854775808})", false);
    envelope("stamp as text", R"({"uuid":"k","payload":{"uuid":"t"},"updated_ms":"1"})", false);
    // The title has the wrong type, but a deleted envelope needs no record from its payload.
    envelope("deleted, payload unreadable", R"({"uuid":"k","payload":{"title":5},"deleted":true})",
             true);
    envelope("deleted twice, last says live",
             R"({"uuid":"k","payload":{"uuid":"t"},"deleted":true,"deleted":false})", true);
    // The payload's members are taken in the envelope's one pass: the last payload counts.
    envelope("payload twice, last wins",
             R"({"uuid":"k","payload":{"uuid":"a","title":5},"payload":{"uuid":"t"}})", true);
    // The escape spells "title". It stands in a payload that the second one replaces, so it must
    // not count; in the next row it is in the payload that does.
    envelope("payload twice, first with an escaped name",
             R"({"uuid":"k","payload":{"\u0074itle":"x"},"payload":{"uuid":"t"}})", true);
    envelope("payload twice, last with an escaped name",
             R"({"uuid":"k","payload":{"uuid":"t"},"payload":{"uuid":"t","\u0074itle":"x"}})",
             false);
    envelope("payload twice, last not an object",
             R"({"uuid":"k","payload":{"uuid":"t"},"payload":5})", false);
    // The inner "payload" is an unknown member of the task and must not replace the envelope's
    // own, or its title 5 would spoil the reading.
    envelope("a payload member inside the payload",
             R"({"uuid":"k","payload":{"uuid":"t","payload":{"title":5},"title":"x"}})", true);
    envelope("dirty twice, first as text",
             R"({"uuid":"k","payload":{"uuid":"t"},"dirty":"yes","dirty":true})", true);
    envelope("blocked as a number", R"({"uuid":"k","payload":{"uuid":"t"},"blocked":1})", false);
    envelope("uuid twice, last a number", R"({"uuid":"k","payload":{"uuid":"t"},"uuid":7})", false);
    envelope("stamp twice, last as text",
             R"({"uuid":"k","payload":{"uuid":"t"},"updated_ms":3,"updated_ms":"3"})", false);
    // "deletes", "dirtY" and "uuiD" are as long as the real names and carry values of the wrong
    // type, so taking one for the real member would make the result undecided.
    envelope("members as long as the flags",
             R"({"uuid":"k","payload":{"uuid":"t"},"deletes":"x","dirtY":1,"uuiD":2})", true);
    envelope("payload after the flags",
             R"({"deleted":false,"uuid":"k","updated_ms":3,"payload":{"uuid":"t","title":"x"}})",
             true);
    QByteArray crowded = R"({"uuid":"k","payload":{"uuid":"t")";
    for (int i = 0; i < 40; ++i) crowded += ",\"m" + QByteArray::number(i) + "\":1";
    // The payload holds 41 members, uuid and m0 to m39; the two braces close the payload and the
    // envelope.
    envelope("payload with too many members", crowded + "}}", false);
}

void TestRecordView::readsAsTheParsedTreeDoes() {
    QFETCH(QString, collection);
    QFETCH(QByteArray, text);
    QFETCH(bool, straight);
    const auto [tree, view] = readersOf(collection);
    const std::string source = text.toStdString();
    bool same = false;
    const QString read = view(source, same);
    if (straight) {
        QCOMPARE(read, tree(source));
        // Equal dumps are not enough; the records themselves must have compared equal too.
        QVERIFY(same);
    } else {
        QCOMPARE(read, QStringLiteral("undecided"));
    }
}

// Texts of every length around the eight and sixteen bytes the reader looks
// at in one go, with quotes, escapes, control characters and UTF-8 (sound
// and broken) anywhere in them, after a plain run of any length: the reader
// accepts what the parser accepts and gives the same text.
void TestRecordView::textReadsAsTheParserReadsIt() {
    // A fixed seed and plain remainders give the same texts on every platform, so a failure can be
    // repeated. The standard's distributions may differ between libraries.
    std::mt19937 random(2026);
    // The first four entries must stay the plain ones, as the loop below draws its plain runs from
    // them by index. Broken pieces can also join into sound text: "\xc3" followed by "\x80" is a
    // valid character.
    const char *pieces[] = {"a",
                            "Z",
                            " ",
                            "~",
                            "\x7f",
                            "\"",
                            "\\\"",
                            "\\\\",
                            "\\n",
                            "\\u00e9",
                            "\\ud83d\\ude00",
                            "\\ud83d",
                            "\\q",
                            "\t",
                            "\x01",
                            "\xc3\xa9",
                            "\xd8\xb3",
                            "\xf0\x9f\x98\x80",
                            "\xc3",
                            "\x80",
                            "\xff",
                            "\xed\xa0\x80",
                            "\xe2\x82"};
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = "{\"note\":\"";
        // A run of 0 to 39 plain bytes shifts the first unusual byte through every position of an
        // eight or sixteen byte block.
        text += std::string(random() % 40, 'p');
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i) {
            // Mostly plain runs, so that the rarer bytes land at every offset.
            text += random() % 3 ? pieces[random() % 4] : pieces[random() % std::size(pieces)];
        }
        text += "\"}";
        RecordView view;
        const bool read = view.read(text);
        const bool parses = Json::accept(text);
        // Accepting too much and refusing too much both fail. The text is printed as hex because
        // it may hold bytes that cannot be shown.
        if (read != parses)
            QFAIL(qPrintable(QStringLiteral("read differently: ") +
                             QString::fromLatin1(QByteArray::fromStdString(text).toHex(' '))));
        if (!read) continue;
        ++accepted;
        // The member is sure to be there: an unescaped quote among the pieces always spoils the
        // JSON, so an accepted text has "note" as its one member.
        QCOMPARE(view.find("note")->toUtf8(), Json::parse(text)["note"].get<std::string>());
    }
    // Guards against an empty success in which both sides refuse nearly everything; at least a
    // quarter of the rounds must compare real text.
    QVERIFY(accepted > 5000);
}

// Every stored record of the fixture cut off at every length, and with each
// of its bytes turned into a quote, a backslash, a lead byte of UTF-8, a brace
// and a digit: whatever the text reader makes of it the tree makes too, or
// the reader leaves it to the tree. Nothing is read outside the text.
void TestRecordView::everyCutAndFlippedByteReadsAsTheTreeOrIsLeftToIt() {
    const Json all = fixture();
    int straightReads = 0;
    int texts = 0;
    for (const auto& [key, value] : all.items()) {
        if (key == "user") continue;
        const auto [tree, view] = readersOf(QString::fromStdString(key));
        const std::string whole = envelopeOf(value).toStdString();
        // The two readers are copied in by name because C++17 does not let a lambda capture
        // structured bindings directly.
        const auto check = [&, tree = tree, view = view](const std::string& text) {
            ++texts;
            // A buffer of its own exactly as long as the text, so reading past
            // its end is seen.
            const std::unique_ptr<char[]> own(new char[text.size() ? text.size() : 1]);
            std::memcpy(own.get(), text.data(), text.size());
            const std::string_view bytes(own.get(), text.size());
            bool same = false;
            QString read;
            try {
                read = view(std::string(bytes), same);
            } catch (const std::exception& e) {
                // Reached when the direct reader reports a record but decoding or building it from
                // the tree throws. QFAIL leaves only this lambda, which is why the loops ask
                // currentTestFailed after each call.
                QFAIL(qPrintable(
                    QStringLiteral("read as a record the tree refuses (%1): %2")
                        .arg(QString::fromUtf8(e.what()),
                             QString::fromLatin1(QByteArray::fromStdString(text).toHex(' ')))));
            }
            // The reading above works on a std::string copy, which has a NUL after its end. This
            // one runs on the exact buffer, where a memory checker can catch a read past the end;
            // its result does not matter.
            RecordView raw;
            (void)raw.read(bytes);
            if (read == QStringLiteral("undecided")) return;
            ++straightReads;
            if (read != tree(text) || !same)
                QFAIL(qPrintable(QStringLiteral("read differently: ") +
                                 QString::fromLatin1(QByteArray::fromStdString(text).toHex(' '))));
        };
        // Starts with the empty text and stops one byte short of the whole.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            check(whole.substr(0, cut));
            if (QTest::currentTestFailed()) return;
        }
        for (std::size_t at = 0; at < whole.size(); ++at) {
            for (const char flip : {'"', '\\', '\xc3', '}', '7'}) {
                // Writing the same byte again would only test the unchanged text.
                if (whole[at] == flip) continue;
                std::string text = whole;
                text[at] = flip;
                check(text);
                if (QTest::currentTestFailed()) return;
            }
        }
    }
    // These floors keep the test from passing on an empty fixture or on a reader that answers
    // undecided to almost everything.
    QVERIFY(texts > 10000);
    // Flips inside texts and digits still read straight.
    QVERIFY(straightReads > texts / 10);
}

// Text nested far deeper than any record, in a member the record does not
// know, in the payload and in the envelope: the reader gives up at its own
// depth without recursing further, and the caller takes the tree's word.
void TestRecordView::hostileNestingIsLeftToTheTree() {
    constexpr int kLevels = 200'000;
    const std::string opens(kLevels, '[');
    const std::string closes(kLevels, ']');
    const std::string nested = opens + closes;
    const std::string task = kTask.toStdString();
    // The first two texts close all their brackets, the last two never do. The depth must be
    // noticed without relying on a matching end.
    const std::string texts[] = {
        envelopeAround(QByteArray::fromStdString(task + ",\"x\":" + nested + "}")).toStdString(),
        R"({"uuid":"k","deep":)" + nested + R"(,"payload":{"uuid":"t"}})",
        R"({"uuid":"k","payload":{"uuid":"t","x":)" + opens,
        std::string(kLevels, '{'),
    };
    for (const std::string& text : texts) {
        // The depth check has to see the nesting by itself, in broken text as well, so that it can
        // be asked before a text is handed to the parser.
        QVERIFY(RecordView::nestsDeeperThan(text, RecordView::kMaxParsedNesting));
        RecordView view;
        QVERIFY(!view.read(text));
        std::optional<TaskItem> item;
        QCOMPARE(readStored(text, item), StoredReading::Undecided);
        // An undecided reading must leave no half-filled record behind for the caller to use.
        QVERIFY(!item);
    }
}

KORVALT_TEST_GUILESS_MAIN(TestRecordView)
// Names that share their first bytes, their length or nothing with the
// members: a name spelt as the readers spell their fields (ending in a NUL)
// finds what the same name as a view finds, the last member of that name.
void TestRecordView::findsAMemberByItsName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("expected");  // -1: no such member
    QTest::newRow("whole name") << QByteArray("abc") << qint64(3);
    QTest::newRow("one byte") << QByteArray("a") << qint64(1);
    QTest::newRow("repeated: the last") << QByteArray("ab") << qint64(5);
    QTest::newRow("longer than any") << QByteArray("abcd") << qint64(-1);
    QTest::newRow("a member's end") << QByteArray("bc") << qint64(-1);
    QTest::newRow("other case") << QByteArray("ABC") << qint64(-1);
    // As a NUL-ended name this is just the terminator, yet it must find the member named "" and
    // not count as no name.
    QTest::newRow("empty name") << QByteArray("") << qint64(4);
    QTest::newRow("not ASCII") << QByteArray("\xd8\xb3") << qint64(6);
    // The first byte of the two-byte name alone must not match it.
    QTest::newRow("not ASCII, cut") << QByteArray("\xd8") << qint64(-1);
    QTest::newRow("same length, other bytes") << QByteArray("abd") << qint64(-1);
}

void TestRecordView::findsAMemberByItsName() {
    QFETCH(QByteArray, name);
    QFETCH(qint64, expected);
    const std::string text =
        "{\"a\":1,\"ab\":2,\"abc\":3,\"\":4,\"ab\":5,\"\xd8\xb3\":6,\"b c\":7}";
    RecordView view;
    QVERIFY(view.read(text));
    const RecordValue *byText = view.find(name.constData());
    const RecordValue *byView =
        view.find(std::string_view(name.constData(), std::size_t(name.size())));
    // Compares addresses, so both lookups must reach the very same member and not merely equal
    // values. For "ab" that is the one holding 5, not 2.
    QCOMPARE(byText, byView);
    if (expected < 0) {
        QVERIFY(!byText);
    } else {
        QVERIFY(byText);
        // The kind is checked first, so that the number below is not compared on a value of
        // another kind.
        QCOMPARE(byText->kind, RecordValue::Kind::Integer);
        QCOMPARE(byText->integer, expected);
    }
}

// The envelope's members as long as "payload" or starting as it does are
// not taken for it; of two objects named so the last is read, as the
// parsed tree keeps the last.
void TestRecordView::readsTheNestedObjectNamedAndNoOther_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<qint64>("x");  // the nested object's "x"; -1 when none is read
    // Each object in a row has its own "x", so a wrong result tells which member was taken by
    // mistake.
    QTest::newRow("beside members as long as it")
        << QByteArray(R"({"deleted":{"x":1},"payload":{"x":2},"blocked":{"x":3}})")
        << QByteArray("payload") << qint64(2);
    QTest::newRow("beside members that start as it does")
        << QByteArray(R"({"pay":{"x":1},"payloads":{"x":2},"payload":{"x":3},"payloaD":{"x":4}})")
        << QByteArray("payload") << qint64(3);
    QTest::newRow("named twice") << QByteArray(R"({"payload":{"x":1},"payload":{"x":5}})")
                                 << QByteArray("payload") << qint64(5);
    // The object inside the array has an "x" of 1, which must not be found: the named member
    // itself has to be an object.
    QTest::newRow("not an object")
        << QByteArray(R"({"payload":[{"x":1}]})") << QByteArray("payload") << qint64(-1);
    QTest::newRow("absent") << QByteArray(R"({"paylod":{"x":1}})") << QByteArray("payload")
                            << qint64(-1);
    QTest::newRow("empty name") << QByteArray(R"({"a":{"x":1},"":{"x":6}})") << QByteArray("")
                                << qint64(6);
}

void TestRecordView::readsTheNestedObjectNamedAndNoOther() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, nested);
    QFETCH(qint64, x);
    RecordView outer;
    RecordView inner;
    const std::string source = text.toStdString();
    // The reading succeeds even when the named object is absent or is no object; the inner view
    // then simply has no "x".
    QVERIFY(outer.read(source, std::string_view(nested.constData(), std::size_t(nested.size())),
                       inner));
    const RecordValue *found = inner.find("x");
    if (x < 0) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(found->integer, x);
    }
    // The outer view reads as a view without a nested object does.
    RecordView plain;
    QVERIFY(plain.read(source));
    int members = 0;
    outer.forEachMember([&](std::string_view, const RecordValue&) { ++members; });
    int plainMembers = 0;
    plain.forEachMember([&](std::string_view, const RecordValue&) { ++plainMembers; });
    // Filling the inner view must neither add members to the outer one nor take any away, also
    // when "payload" appears twice.
    QCOMPARE(members, plainMembers);
}

}  // namespace tst_record_view
#include "tst_record_view.moc"
