/*
 * Checks that a stored record's envelope is written byte for byte as the JSON library would dump
 * it. Two ways of writing are held against libraryText: one from a parsed payload tree, one from
 * the payload's raw text, which may refuse and leave the work to the parser. Fixed rows cover
 * known edge cases, and seeded random strings look for those between them. Decoding the written
 * text closes the loop: the record has to come back equal.
 */
#include "core/models/record_view.h"
#include "core/models/stored_record.h"
#include "support/test_main.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <random>

namespace tst_stored_record {

namespace {

// What the envelope's text has always been: the library's compact dump of
// the envelope's members, invalid UTF-8 replaced.
std::string libraryText(const StoredRecord& r) {
    Json j = Json::object();
    j["uuid"] = r.uuid.toStdString();
    j["payload"] = r.payload;
    j["updated_ms"] = r.updatedMs;
    j["deleted"] = r.deleted;
    j["dirty"] = r.dirty;
    j["blocked"] = r.blocked;
    // Indent -1 gives one line without spaces, false leaves characters beyond ASCII as UTF-8, and
    // replace puts U+FFFD where the default handler would throw on an invalid byte.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

StoredRecord withText(const std::string& text) {
    return StoredRecord{QStringLiteral("00000000-0000-4000-8000-000000000001"),
                        Json{{"uuid", "00000000-0000-4000-8000-000000000001"}, {"note", text}},
                        1'700'000'000'000,
                        false,
                        true,
                        false};
}

// An object's text as a view hands it over.
RecordValue objectText(const std::string& text) {
    RecordValue value;
    value.kind = RecordValue::Kind::Object;
    value.text = text;
    return value;
}

const QString kUuid = QStringLiteral("00000000-0000-4000-8000-000000000001");

// The envelope written from a payload's text, or nullopt when the text
// writer leaves it to the parser.
std::optional<std::string> writtenFromText(const std::string& payload) {
    std::string out;
    // The values 42, true, false, false and kUuid must match the trees that the tests build for
    // comparison; change them together.
    if (!StoredRecord::encode(out, kUuid, objectText(payload), 42, true, false, false))
        return std::nullopt;
    return out;
}

}  // namespace

}  // namespace tst_stored_record
// The macro specialises a Qt template and so has to stand at global scope, which is why the
// namespace is closed and opened again around it.
Q_DECLARE_METATYPE(std::string)
namespace tst_stored_record {

class TestStoredRecord : public QObject {
    Q_OBJECT

  private slots:
    void textIsTheLibrarysDump_data();
    void textIsTheLibrarysDump();
    void everyValueKindIsWrittenAsTheLibraryWritesIt();
    void randomBytesAreWrittenAsTheLibraryWritesThem();
    void writtenTextDecodesToTheSameRecord();
    void payloadTextIsWrittenAsItsParsedTree_data();
    void payloadTextIsWrittenAsItsParsedTree();
    void escapedTextIsWrittenAsItsParsedTree();
};

// Rows run from plain text over the escapes to malformed UTF-8. How many replacement characters
// stand for a broken sequence is for the library to say.
void TestStoredRecord::textIsTheLibrarysDump_data() {
    QTest::addColumn<std::string>("text");
    QTest::newRow("plain") << std::string("Task number 7");
    QTest::newRow("empty") << std::string();
    QTest::newRow("quote and backslash") << std::string("say \"hi\" C:\\path\\");
    QTest::newRow("named escapes") << std::string("a\bb\tc\nd\fe\rf");
    QTest::newRow("other control characters")
        << std::string("\x01\x1f\x7f", 3) + std::string(1, '\0');
    QTest::newRow("persian") << std::string("سلام دنیا، فاکتور ۱۴۰۴");
    QTest::newRow("four-byte character") << std::string("\xf0\x9f\x98\x80 ok");
    QTest::newRow("highest code point") << std::string("\xf4\x8f\xbf\xbf");
    QTest::newRow("lone continuation byte") << std::string("a\x80z");
    QTest::newRow("invalid lead byte") << std::string("a\xffz");
    QTest::newRow("cut-off sequence at the end") << std::string("a\xe2\x82");
    QTest::newRow("cut-off sequence inside") << std::string("a\xe2\x82z");
    QTest::newRow("overlong slash") << std::string("\xc0\xaf");
    QTest::newRow("overlong three bytes") << std::string("\xe0\x80\xaf");
    QTest::newRow("surrogate") << std::string("\xed\xa0\x80");
    // F4 90 80 80 would decode to U+110000, one past F4 8F BF BF in the row for the highest code
    // point.
    QTest::newRow("past U+10FFFF") << std::string("\xf4\x90\x80\x80");
    QTest::newRow("escape beside invalid byte") << std::string("\"\xfe\n");
}

void TestStoredRecord::textIsTheLibrarysDump() {
    QFETCH(std::string, text);
    const StoredRecord r = withText(text);
    QCOMPARE(r.encode(), libraryText(r));
}

void TestStoredRecord::everyValueKindIsWrittenAsTheLibraryWritesIt() {
    // The id has quotes so that its escaping is tested too. The smallest 64-bit integer has no
    // positive counterpart in its type, so a writer that negates it first would overflow.
    StoredRecord r{QStringLiteral("id \"quoted\""),
                   Json::object(),
                   std::numeric_limits<std::int64_t>::min(),
                   true,
                   false,
                   true};
    r.payload["uuid"] = "x";
    r.payload["key with \"quote\"\n"] = 1;
    r.payload["negative"] = -42;
    r.payload["largest"] = std::numeric_limits<std::int64_t>::max();
    r.payload["unsigned"] = std::numeric_limits<std::uint64_t>::max();
    r.payload["zero"] = 0;
    r.payload["fraction"] = 0.1;
    r.payload["huge"] = 1e300;
    // Both keep a decimal part in the dump, -0.0 and 5.0, so they read back as floating point;
    // written as -0 and 5 they would become integers.
    r.payload["negative zero"] = -0.0;
    r.payload["whole float"] = 5.0;
    r.payload["null"] = nullptr;
    r.payload["yes"] = true;
    r.payload["no"] = false;
    r.payload["empty object"] = Json::object();
    r.payload["empty list"] = Json::array();
    r.payload["items"] = Json::array(
        {Json{{"title", "a"}, {"done", false}}, Json::array({1, "two", 3.5, nullptr}), "\xc3\xa9"});
    r.payload["z first in order"] = "kept in insertion order";
    r.payload["a last"] = "after it";
    QCOMPARE(r.encode(), libraryText(r));
    QCOMPARE(StoredRecord::encode(r.uuid, r.payload, r.updatedMs, r.deleted, r.dirty, r.blocked),
             libraryText(r));
}

// The seed is fixed and the numbers are reduced with %, so the same strings come up in each run
// and a failure can be repeated.
void TestStoredRecord::randomBytesAreWrittenAsTheLibraryWritesThem() {
    // Bytes drawn mostly from the ranges where UTF-8 and escaping decide.
    std::mt19937 random(57);
    const unsigned char interesting[] = {0x00, 0x08, 0x1f, 0x20, '"',  '\\', 'a',  0x7f,
                                         0x80, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xed, 0xef,
                                         0xf0, 0xf4, 0xf5, 0xff, 0xa0, 0x9f, 0x90, 0x8f};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = int(random() % 12);
        for (int i = 0; i < length; ++i) {
            text.push_back(random() % 3 == 0 ? char(random() % 256)
                                             : char(interesting[random() % sizeof interesting]));
        }
        const StoredRecord r = withText(text);
        // The bytes may not be printable, so a mismatch is reported as the input in hex, and the
        // first one ends the test.
        if (r.encode() != libraryText(r)) {
            QByteArray hex = QByteArray::fromStdString(text).toHex(' ');
            QFAIL(qPrintable(QStringLiteral("written differently: ") + QString::fromLatin1(hex)));
        }
    }
}

// The note has to be valid UTF-8 here: an invalid byte would be stored as U+FFFD, and the decoded
// record would differ from r.
void TestStoredRecord::writtenTextDecodesToTheSameRecord() {
    StoredRecord r = withText("line one\nline \"two\" ۲");
    r.payload["tags"] = Json::array({"a", "b"});
    r.deleted = true;
    r.blocked = true;
    QCOMPARE(StoredRecord::decode(r.encode()), r);
}

void TestStoredRecord::payloadTextIsWrittenAsItsParsedTree_data() {
    QTest::addColumn<std::string>("payload");
    QTest::addColumn<bool>("fromText");
    QTest::newRow("compact") << std::string(R"({"uuid":"x","title":"Task 7","minutes":30})")
                             << true;
    QTest::newRow("spaces and line breaks")
        << std::string(" {\n\t\"a\" : [ 1 , 2 ] ,\r\n \"b\" : { } } ") << true;
    QTest::newRow("escapes")
        << std::string(R"({"t":"a\"b\\c\/d\b\f\n\r\t\u0001\u001F\u007f\u00e9\ud83d\ude00"})")
        << true;
    QTest::newRow("escaped NUL") << std::string(R"({"t":"a\u0000b"})") << true;
    QTest::newRow("UTF-8 as it is") << std::string("{\"t\":\"سلام \xf0\x9f\x98\x80\"}") << true;
    // -0 is the odd one: the library parses it as the integer 0, so 0 has to be written. The last
    // two values are the limits of a signed 64-bit integer.
    QTest::newRow("integers")
        << std::string(R"({"a":-42,"b":0,"c":-0,"d":9223372036854775807,"e":-9223372036854775808})")
        << true;
    QTest::newRow("empty and nested")
        << std::string(R"({"a":{},"b":[],"c":[[],{}],"d":[{"x":[null,true,false,"s"]}]})") << true;
    QTest::newRow("members in their order") << std::string(R"({"z":1,"a":2,"m":3})") << true;
    QTest::newRow("empty") << std::string("{}") << true;
    QTest::newRow("fraction") << std::string(R"({"a":1.5})") << false;
    // 1e3 parses to a float that the library dumps as 1000.0, and 2.50 in the next row comes back
    // as 2.5, so copying the digits would be wrong.
    QTest::newRow("exponent") << std::string(R"({"a":1e3})") << false;
    QTest::newRow("fraction deep inside") << std::string(R"({"items":[{"q":[2.50]}]})") << false;
    QTest::newRow("beyond signed 64 bits") << std::string(R"({"a":18446744073709551615})") << false;
    QTest::newRow("beyond 64 bits") << std::string(R"({"a":-18446744073709551616})") << false;
    // A parsed object holds one value per name, here one a out of two, so copied text would keep a
    // member that the tree drops.
    QTest::newRow("repeated name") << std::string(R"({"a":1,"b":2,"a":3})") << false;
    QTest::newRow("repeated name inside") << std::string(R"({"x":[{"a":1,"a":2}]})") << false;
    QTest::newRow("escaped name") << std::string(R"({"ti\u0074le":"x"})") << false;
    std::string many = "{";
    // The <= gives one member more than the view's limit. The names m0, m1 and so on differ, so
    // the count is the reason for the refusal and not a repeated name.
    for (int i = 0; i <= RecordView::kMaxMembers; ++i)
        many += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    QTest::newRow("more members than a view holds") << many + "}" << false;
}

// The stored text of a pulled record is the same whether it is written from
// the reply's text or from its parsed tree; what the text cannot vouch for
// is refused, so the parser writes it.
void TestStoredRecord::payloadTextIsWrittenAsItsParsedTree() {
    QFETCH(std::string, payload);
    QFETCH(bool, fromText);
    const std::optional<std::string> written = writtenFromText(payload);
    QCOMPARE(written.has_value(), fromText);
    if (!written) return;
    const StoredRecord tree{kUuid, Json::parse(payload), 42, true, false, false};
    QCOMPARE(*written, libraryText(tree));
    QCOMPARE(StoredRecord::decode(*written), tree);
}

void TestStoredRecord::escapedTextIsWrittenAsItsParsedTree() {
    // Text as a server may send it, every character beyond ASCII escaped.
    std::mt19937 random(107);
    const char32_t interesting[] = {0x0,  0x8,   0x1f,    0x20,    '"',     '\\',   '/',
                                    'a',  0x7f,  0x80,    0x7ff,   0x800,   0xfffd, 0xffff,
                                    0xe9, 0x627, 0x10000, 0x1f600, 0x10ffff};
    for (int round = 0; round < 2000; ++round) {
        std::u32string text;
        const int length = int(random() % 10);
        for (int i = 0; i < length; ++i)
            text.push_back(interesting[random() % (sizeof interesting / sizeof *interesting)]);
        const QString qtext = QString::fromUcs4(text.data(), qsizetype(text.size()));
        const Json member(qtext.toStdString());
        const std::string payload = "{\"note\":" + member.dump(-1, ' ', round % 2 == 0) +
                                    ",\"n\":" + std::to_string(round) + "}";
        const std::optional<std::string> written = writtenFromText(payload);
        const StoredRecord tree{kUuid, Json::parse(payload), 42, true, false, false};
        // These payloads hold one string and one integer under plain names, so a refusal counts as
        // a failure too.
        if (!written || *written != libraryText(tree))
            QFAIL(qPrintable(QStringLiteral("written differently: ") +
                             QString::fromStdString(payload)));
    }
}

KORVALT_TEST_APPLESS_MAIN(TestStoredRecord)

}  // namespace tst_stored_record
#include "tst_stored_record.moc"
