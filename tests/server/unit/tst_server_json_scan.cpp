// The scanner that cuts synced payloads out of a request without parsing
// them, held against nlohmann's parser on text a client may send: broken,
// truncated, odd and a million levels deep.
#include "json_scan.h"
#include "support/test_main.h"
#include "utf8_text.h"

#include <nlohmann/json.hpp>

#include <QTest>

#include <random>
#include <string>
#include <vector>

namespace tst_server_json_scan {

using nlohmann::json;
using namespace std::string_literals;

namespace {

// Defined below the class: moc loses track of the namespace in raw strings
// with unmatched brackets.
const std::vector<std::string>& validDocuments();

QByteArray shown(const std::string& text) {
    return QByteArray::fromStdString(text.substr(0, 80)).toPercentEncoding(" {}[]\",:");
}

// The parser refuses the text only for what a number or an escape decodes
// to: a number beyond a double, a surrogate escape without its pair.
bool refusedForDecodingOnly(const std::string& text) {
    try {
        const json parsed = json::parse(text);
        return false;
    } catch (const json::out_of_range&) {
        return true;
    } catch (const json::parse_error& error) {
        return std::string_view(error.what()).find("surrogate") != std::string_view::npos;
    }
}

std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace

class TstServerJsonScan : public QObject {
    Q_OBJECT

  private slots:
    // The grammar's corners: wellFormed() answers as the parser does, but
    // where the only fault is what an escape or a number decodes to.
    void wellFormedAsTheParser_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("expected");
        const auto row = [](const char *name, const std::string& text, bool expected) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << expected;
        };
        row("empty", "", false);
        row("only blanks", " \n\t ", false);
        row("two values", "1 2", false);
        row("leading zero", "01", false);
        row("bare minus", "-", false);
        row("minus zero", "-0", true);
        row("point without digits", "1.", false);
        row("point first", ".5", false);
        row("exponent without digits", "1e", false);
        row("exponent sign only", "1e+", false);
        row("plus sign", "+1", false);
        row("hex number", "0x10", false);
        row("short literal", "tru", false);
        row("literal with a tail", "truex", false);
        row("capital literal", "True", false);
        row("trailing comma in array", "[1,]", false);
        row("leading comma in array", "[,1]", false);
        row("missing comma", "[1 2]", false);
        row("key without value", R"({"a"})", false);
        row("colon without value", R"({"a":})", false);
        row("trailing comma in object", R"({"a":1,})", false);
        row("number as key", "{1:2}", false);
        row("single quotes", "{'a':1}", false);
        row("unknown escape", R"("\x")", false);
        row("short unicode escape", R"("\u12")", false);
        row("bad hex in escape", R"("\u12G4")", false);
        row("raw tab in string", "\"a\tb\"", false);
        row("raw newline in string", "\"a\nb\"", false);
        row("unterminated string", "\"abc", false);
        row("backslash at the end", "\"abc\\", false);
        row("escaped quote at the end", "\"abc\\\"", false);
        row("only an opener", "[", false);
        row("only a closer", "]", false);
        row("closer too many", "{}}", false);
        row("mismatched closer", R"({"a":[}])", false);
        row("unclosed inner", "[[]", false);
        row("NUL in string", "\"a\0b\""s, false);
        row("comment", "[1 /* no */]", false);
        row("empty containers", "[{},[],{\"\":[]}]", true);
        row("empty key", R"({"":0})", true);
        row("blanks everywhere", " [ 1 , { \"a\" : 2 } ] ", true);
        // The parser takes a NUL for the end of the text; the scanner, which
        // judges what a request holds, does not.
        QTest::newRow("NUL after value") << QByteArray::fromStdString("{}\0"s) << false;
    }
    void wellFormedAsTheParser() {
        QFETCH(QByteArray, text);
        QFETCH(bool, expected);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        QCOMPARE(json_scan::wellFormed(view), expected);
        if (!text.contains('\0')) QCOMPARE(json::accept(view), expected);
    }

    // Where wellFormed() deliberately answers otherwise than the parser:
    // only for what an escape or a number decodes to.
    void wellFormedLeavesDecodingToTheParser_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800"])");
        QTest::newRow("lone low surrogate") << QByteArray(R"({"a":"\udc00x"})");
        QTest::newRow("number beyond a double") << QByteArray("[1e999]");
    }
    void wellFormedLeavesDecodingToTheParser() {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        QVERIFY(json_scan::wellFormed(view));
        QVERIFY(!json_scan::plain(view));
        QVERIFY(refusedForDecodingOnly(text.toStdString()));
    }

    // Every prefix of a valid document and every one-byte change of it, with
    // fixed seeds: the scanner and the parser agree on each.
    void damagedDocumentsAsTheParser() {
        std::mt19937 random(62);
        const std::string inserts = "{}[]\",:\\ 0-.etu\x01";
        int compared = 0;
        for (const std::string& document : validDocuments()) {
            QVERIFY2(json_scan::wellFormed(document), shown(document));
            std::vector<std::string> damaged;
            for (std::size_t cut = 0; cut < document.size(); ++cut)
                damaged.push_back(document.substr(0, cut));
            for (int i = 0; i < 400; ++i) {
                std::string text = document;
                const std::size_t at = random() % text.size();
                switch (random() % 3) {
                    case 0:
                        text.erase(at, 1);
                        break;
                    case 1:
                        text.insert(at, 1, inserts[random() % inserts.size()]);
                        break;
                    default:
                        text[at] = inserts[random() % inserts.size()];
                }
                damaged.push_back(text);
            }
            for (const std::string& text : damaged) {
                // A change that makes a number too large or an escape a
                // lone surrogate is the parser's to judge (see above).
                // The scanner judges the grammar alone and sync checks UTF-8
                // beside it; the parser checks both at once.
                if (!isValidUtf8(text)) continue;
                const bool scanned = json_scan::wellFormed(text);
                const bool parsed = json::accept(text);
                if (scanned && !parsed && refusedForDecodingOnly(text)) continue;
                QVERIFY2(scanned == parsed, shown(text));
                ++compared;
            }
        }
        QVERIFY(compared > 2000);
    }

    // plain() vouches for text that then needs no parse: whatever it passes,
    // the parser takes.
    void plainOnlyWhatCannotFail_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ordinary") << QByteArray(R"({"a":[1,-2.5,true,null,"x"]})") << true;
        QTest::newRow("escaped backslash before u") << QByteArray(R"(["\\u00"])") << true;
        QTest::newRow("e in a word") << QByteArray(R"([true,false,"1e9"])") << true;
        QTest::newRow("300 digits") << QByteArray("[" + QByteArray(300, '9') + "]") << true;
        QTest::newRow("301 digits") << QByteArray("[" + QByteArray(301, '9') + "]") << false;
        QTest::newRow("400 digits") << QByteArray("[" + QByteArray(400, '9') + "]") << false;
        QTest::newRow("exponent") << QByteArray("[1e5]") << false;
        QTest::newRow("capital exponent after a point") << QByteArray("[1.0E5]") << false;
        QTest::newRow("unicode escape") << QByteArray(R"(["\u0041"])") << false;
        QTest::newRow("NUL escape") << QByteArray(R"({"a":"\u0000"})") << false;
        QTest::newRow("escape in a key") << QByteArray(R"({"\u0061":1})") << false;
    }
    void plainOnlyWhatCannotFail() {
        QFETCH(QByteArray, text);
        QFETCH(bool, expected);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        QVERIFY(json_scan::wellFormed(view));
        QCOMPARE(json_scan::plain(view), expected);
        if (expected) QVERIFY(json::accept(view));
        for (const std::string& document : validDocuments()) {
            if (json_scan::plain(document)) QVERIFY2(json::accept(document), shown(document));
        }
    }

    void nesting_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("deeper");
        const QByteArray at64 = QByteArray::fromStdString(nestedArrays(64));
        QTest::newRow("at the limit") << at64 << 64 << false;
        QTest::newRow("one past") << QByteArray::fromStdString(nestedArrays(65)) << 64 << true;
        QTest::newRow("objects count too") << QByteArray(R"({"a":{"b":{"c":[1]}}})") << 3 << true;
        QTest::newRow("side by side is not deeper")
            << QByteArray("[[1],[2],[3],{\"a\":4}]") << 2 << false;
        QTest::newRow("brackets in a string") << QByteArray("[\"[[[[[[[[{{{{{{\"]") << 1 << false;
        QTest::newRow("escaped quote keeps the string open")
            << QByteArray("[\"\\\"[[[[[\"]") << 1 << false;
        QTest::newRow("escaped backslash ends it") << QByteArray("[\"\\\\\",[[[1]]]]") << 3 << true;
        QTest::newRow("closers first cannot dig below zero")
            << QByteArray("]]]]]]]][[") << 1 << true;
        QTest::newRow("unclosed openers count")
            << QByteArray::fromStdString(std::string(70, '[')) << 64 << true;
        QTest::newRow("unterminated string hides the rest")
            << QByteArray("[\"abc [[[[[[") << 1 << false;
    }
    void nesting() {
        QFETCH(QByteArray, text);
        QFETCH(int, limit);
        QFETCH(bool, deeper);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        QCOMPARE(json_scan::nestedDeeperThan(view, static_cast<std::size_t>(limit)), deeper);
    }

    // A body of a million open brackets, closed or not, is walked without
    // running out of stack, by every function that reads whole values.
    void millionLevelsDeep() {
        const std::string closed = nestedArrays(1'000'000);
        QVERIFY(json_scan::nestedDeeperThan(closed, 64));
        QVERIFY(json_scan::wellFormed(closed));
        QCOMPARE(json_scan::valueEnd(closed, 0), closed.size());
        const std::string open = R"({"records":)" + std::string(1'000'000, '[');
        QVERIFY(!json_scan::wellFormed(open));
        QCOMPARE(json_scan::valueEnd(open, 11), open.size());
        int members = 0;
        json_scan::forEachMember(open, [&](const std::string& key, std::string_view value) {
            ++members;
            QCOMPARE(key, "records"s);
            QCOMPARE(value.size(), std::size_t{1'000'000});
        });
        QCOMPARE(members, 1);
    }

    // Each member and element, cut out of the text, is what the parser finds
    // at its place: the key decoded, the value's text parsing to the same.
    void cutsValuesWhereTheParserFindsThem() {
        for (const std::string& document : validDocuments()) {
            const json parsed = json::parse(document);
            const std::string_view value = json_scan::valueAt(document, 0);
            QVERIFY(json::parse(value) == parsed);
            if (parsed.is_object()) {
                std::vector<std::string> keys;
                json_scan::forEachMember(value, [&](const std::string& key, std::string_view text) {
                    keys.push_back(key);
                    QVERIFY2(parsed.contains(key), key.c_str());
                    QVERIFY2(json::parse(text) == parsed.at(key), shown(std::string(text)));
                });
                QCOMPARE(keys.size(), parsed.size());
            } else if (parsed.is_array()) {
                std::size_t index = 0;
                json_scan::forEachElement(value, [&](std::string_view text) {
                    QVERIFY(index < parsed.size());
                    QVERIFY2(json::parse(text) == parsed.at(index), shown(std::string(text)));
                    ++index;
                });
                QCOMPARE(index, parsed.size());
            }
        }
    }
};

namespace {

// Valid documents with what tends to trip a scanner: escapes, brackets and
// commas inside strings, blanks everywhere, nesting, every kind of number.
const std::vector<std::string>& validDocuments() {
    static const std::vector<std::string> documents = {
        R"({"records":[{"uuid":"a","payload":{"t":"x"}},{"uuid":"b","payload":[1,2]}]})",
        R"( { "a" : [ 1 , -0.5 , 0 , 12e3 , 4E-2 , true , false , null ] , "b" : { } , "c" : [ ] } )",
        R"({"q\"uote":"a \"b\" {c} [d], e:f","back\\slash":"\\","\u00e9t\u00e9":"\ud83d\ude00"})",
        R"([[[["deep",{"x":[{"y":"]}"}]}]]]])",
        R"("just a string with \/ \b \f \n \r \t")",
        "-123456789012345678901234567890",
        "\t\r\n[\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\", \"\xf0\x9f\x98\x80\"]\n",
    };
    return documents;
}

}  // namespace

KORVALT_TEST_GUILESS_MAIN(TstServerJsonScan)

}  // namespace tst_server_json_scan
#include "tst_server_json_scan.moc"
