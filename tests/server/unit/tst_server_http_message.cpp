// Multipart bodies as a hostile client sends them: truncated, with a lying or
// missing boundary, parts without a name or a head, boundaries inside
// content; and percent-decoding of paths.
#include "http_message.h"
#include "support/test_main.h"

#include <QTest>

#include <map>
#include <string>

namespace tst_server_http_message {

using namespace std::string_literals;

namespace {

// The boundary here has to match the one written out in part() and kClose; in a body it is
// preceded by two dashes.
constexpr auto kType = "multipart/form-data; boundary=XyZ";

// One part, from its delimiter to the line break after its content. That last break belongs to the
// delimiter that follows, not to the content. An extraHead must end in its own line break, since
// the blank line that closes the head comes straight after it.
std::string part(const std::string& disposition, const std::string& content,
                 const std::string& extraHead = {}) {
    return "--XyZ\r\nContent-Disposition: " + disposition + "\r\n" + extraHead + "\r\n" + content +
           "\r\n";
}

// The two dashes after the boundary mark the end of the body. It has no line break in front,
// because part() already ends in one.
const std::string kClose = "--XyZ--\r\n";

// name=content; filename|type of each field, in order.
QByteArrayList fieldsOf(const std::multimap<std::string, FormPart>& fields) {
    // A multimap runs in order of its keys, and equal keys in the order they were inserted, so
    // expected lists are sorted by name and not by place in the body.
    QByteArrayList out;
    for (const auto& [name, field] : fields) {
        out << QByteArray::fromStdString(name + "=" + field.content + ";" + field.filename + "|" +
                                         field.content_type);
    }
    return out;
}

}  // namespace

class TstServerHttpMessage : public QObject {
    Q_OBJECT

  private slots:
    void formData_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // Empty when the body is refused.
        QTest::addColumn<QByteArrayList>("fields");
        // An empty field list alone cannot tell a refused body from an accepted one without parts,
        // as in "only the closing delimiter".
        QTest::addColumn<bool>("parsed");
        const auto row = [](const char *name, const std::string& type, const std::string& body,
                            QByteArrayList fields, bool parsed = true) {
            QTest::newRow(name) << QByteArray::fromStdString(type)
                                << QByteArray::fromStdString(body) << fields << parsed;
        };
        // The content holds line breaks, a NUL and, at its end, the first three bytes of a
        // delimiter, "\r\n-", and must come through whole. The s suffix keeps what follows the
        // NUL, where a plain literal would stop.
        const std::string file = part("form-data; name=\"file\"; filename=\"a.png\"",
                                      "\x89PNG\r\n\x1a\n\0\r\n-"s, "Content-Type: image/png\r\n");
        // owner is sent first but listed second, as "file" sorts before it.
        row("text and file", kType, part("form-data; name=\"owner\"", "u-1") + file + kClose,
            {QByteArray::fromStdString("file=\x89PNG\r\n\x1a\n\0\r\n-;a.png|image/png"s),
             "owner=u-1;|"});
        // Text before the first delimiter is skipped, and a name without quotes is taken too.
        row("preamble and quoted boundary", "multipart/form-data; charset=x; boundary=\"XyZ\"",
            "ignored\r\n" + part("form-data; name=a", "1") + kClose, {"a=1;|"});
        row("header names in any case", kType,
            "--XyZ\r\ncontent-disposition: FORM-DATA; NAME=\"a\"\r\ncontent-type: "
            "text/plain\r\n\r\n"
            "x\r\n" +
                kClose,
            {"a=x;|text/plain"});
        // Within quotes the semicolon does not end the value, and the backslash goes: the name
        // read is a;"b.
        row("quoted name with a semicolon and an escape", kType,
            part("form-data; name=\"a;\\\"b\"; filename=\"c.txt\"", "x") + kClose,
            {"a;\"b=x;c.txt|"});
        row("delimiter with transport padding", kType,
            "--XyZ \t\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n" + kClose, {"a=1;|"});
        row("only the closing delimiter", kType, kClose, {});
        // Two dashes and the boundary count as a delimiter only at the start of a line.
        row("a delimiter-like line inside content", kType,
            part("form-data; name=a", "x --XyZ is not at a line start") + kClose,
            {"a=x --XyZ is not at a line start;|"});
        // Two line breaks stand between the head's last line break and the delimiter: hence the
        // head is closed and the content is empty. Compare the refused row whose blank line is the
        // delimiter's.
        row("empty content", kType, part("form-data; name=a", "") + kClose, {"a=;|"});
        row("duplicate names both kept", kType,
            part("form-data; name=a", "1") + part("form-data; name=a", "2") + kClose,
            {"a=1;|", "a=2;|"});
        // Refused whole: nothing of a broken upload is taken.
        row("truncated in content", kType, part("form-data; name=a", "1").substr(0, 50), {}, false);
        // The boundary is followed neither by a line break nor by the two closing dashes, so the
        // complete part before it does not count either.
        row("truncated after a part", kType, part("form-data; name=a", "1") + "--XyZ", {}, false);
        row("no closing delimiter", kType, part("form-data; name=a", "1"), {}, false);
        row("no boundary", "multipart/form-data", part("form-data; name=a", "1") + kClose, {},
            false);
        row("empty boundary", "multipart/form-data; boundary=", kClose, {}, false);
        row("unclosed quoted boundary", "multipart/form-data; boundary=\"XyZ", kClose, {}, false);
        // The body closes with the same 201 characters, so a mismatch is not the reason for the
        // refusal.
        row("boundary of 201 characters", "multipart/form-data; boundary=" + std::string(201, 'b'),
            "--" + std::string(201, 'b') + "--", {}, false);
        row("boundary the body does not use", "multipart/form-data; boundary=Other",
            part("form-data; name=a", "1") + kClose, {}, false);
        // A filename does not stand in for the missing name.
        row("part without a name", kType, part("form-data; filename=\"a\"", "1") + kClose, {},
            false);
        row("part without a disposition", kType,
            "--XyZ\r\nContent-Type: text/plain\r\n\r\n1\r\n" + kClose, {}, false);
        row("disposition other than form-data", kType, part("attachment; name=a", "1") + kClose, {},
            false);
        // One malformed line is enough, even though the disposition before it is good.
        row("head line without a colon", kType,
            "--XyZ\r\nContent-Disposition: form-data; name=a\r\nbogus\r\n\r\n1\r\n" + kClose, {},
            false);
        row("part without head or content", kType, "--XyZ\r\n\r\n" + kClose, {}, false);
        // Only one line break is left after the head's last line. It cannot both close the head
        // and begin the delimiter, so the part has no content, not even an empty one.
        row("head whose blank line is the delimiter's", kType,
            "--XyZ\r\nContent-Disposition: form-data; name=a\r\n\r\n" + kClose, {}, false);
        row("head without its blank line", kType,
            "--XyZ\r\nContent-Disposition: form-data; name=a\r\n" + kClose, {}, false);
        // XyZ must be the whole boundary, not just the start of a longer word; only blanks and
        // tabs may pad it, as accepted above.
        row("garbage after the delimiter", kType,
            "--XyZjunk\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n" + kClose, {}, false);
        row("empty body", kType, "", {}, false);
    }
    void formData() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArrayList, fields);
        QFETCH(bool, parsed);
        std::multimap<std::string, FormPart> read;
        QCOMPARE(parseFormData(contentType.toStdString(), body.toStdString(), read), parsed);
        // After a refusal only the result is checked, not what read may hold by then.
        if (parsed) QCOMPARE(fieldsOf(read), fields);
    }

    void percentDecoding_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("plain") << QByteArray("/api/v1/sync") << QByteArray("/api/v1/sync");
        QTest::newRow("both cases") << QByteArray("%41%6a%4A") << QByteArray("AjJ");
        // A plus means a blank in form-encoded queries, but not in a path.
        QTest::newRow("plus stays") << QByteArray("a+b") << QByteArray("a+b");
        QTest::newRow("encoded slash and dots") << QByteArray("%2e%2E%2f") << QByteArray("../");
        // The length is given because QByteArray would otherwise stop at the NUL and expect just
        // "a".
        QTest::newRow("NUL") << QByteArray("a%00b") << QByteArray("a\0b", 3);
        // Sequences that are not a percent sign with two hex digits stay as they are instead of
        // failing the whole text.
        QTest::newRow("not hex") << QByteArray("%zz%4") << QByteArray("%zz%4");
        QTest::newRow("percent at the end") << QByteArray("a%") << QByteArray("a%");
        // %25 gives a percent sign, which is not read again with the 41 after it; a second pass
        // would turn this into "A".
        QTest::newRow("once only") << QByteArray("%2541") << QByteArray("%41");
        // The pair ends exactly at the end of the text, where a bound one too short would leave it
        // undecoded.
        QTest::newRow("last pair") << QByteArray("x%41") << QByteArray("xA");
    }
    void percentDecoding() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        QCOMPARE(QByteArray::fromStdString(percentDecoded(text.toStdString())), decoded);
    }

    // Header names match without regard to case, values as given.
    void headersIgnoreCase() {
        Request request;
        request.headers.emplace("Content-Type", "Multipart/Form-Data; boundary=a");
        request.headers.emplace("X-Forwarded-For", "203.0.113.7");
        QVERIFY(request.has_header("content-type"));
        // The media type is matched without regard to case as well, and the boundary after it does
        // not get in the way.
        QVERIFY(request.is_multipart_form_data());
        QCOMPARE(request.get_header_value("x-forwarded-FOR"), "203.0.113.7"s);
        // The whole name has to match; the start of a longer one is not enough.
        QVERIFY(!request.has_header("X-Forwarded"));
        // A missing header reads as an empty string, so only has_header can tell it from one sent
        // empty.
        QCOMPARE(request.get_header_value("Authorization"), std::string());
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerHttpMessage)

}  // namespace tst_server_http_message
#include "tst_server_http_message.moc"
