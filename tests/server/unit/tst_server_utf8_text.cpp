// Which bytes the server takes for text it may store: valid UTF-8 without a
// NUL, checked against Qt's own decoder on hostile sequences and on random
// bytes at every alignment of the eight-byte fast path.
#include "support/test_main.h"
#include "utf8_text.h"

#include <QString>
#include <QTest>

#include <random>
#include <string>

namespace tst_server_utf8_text {

using namespace std::string_literals;

namespace {

// Valid exactly when Qt decodes the bytes without putting a replacement
// character in (a U+FFFD that was there already encodes back the same).
bool validByQt(const std::string& bytes) {
    const QByteArray data = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(data).toUtf8() == data;
}

}  // namespace

class TstServerUtf8Text : public QObject {
    Q_OBJECT

  private slots:
    void sequences_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("characters");
        const auto row = [](const char *name, const std::string& bytes, bool valid, int length) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes) << valid << length;
        };
        row("empty", "", true, 0);
        row("ascii", "invoice #12", true, 11);
        row("persian", "فاکتور", true, 6);
        row("four bytes", "\xf0\x9f\x98\x80", true, 1);
        row("highest code point", "\xf4\x8f\xbf\xbf", true, 1);
        row("replacement character itself", "\xef\xbf\xbd", true, 1);
        row("beyond U+10FFFF", "\xf4\x90\x80\x80", false, -1);
        row("five-byte form", "\xf8\x88\x80\x80\x80", false, -1);
        row("overlong slash", "\xc0\xaf", false, -1);
        row("overlong NUL", "\xc0\x80", false, -1);
        row("overlong three bytes", "\xe0\x80\xaf", false, -1);
        row("overlong four bytes", "\xf0\x80\x80\xaf", false, -1);
        row("high surrogate", "\xed\xa0\x80", false, -1);
        row("low surrogate", "\xed\xbf\xbf", false, -1);
        row("surrogate pair as CESU", "\xed\xa0\xbd\xed\xb8\x80", false, -1);
        row("lone continuation", "a\x80", false, -1);
        row("lead at the end", "abc\xe2", false, -1);
        row("two of three at the end", "abc\xe2\x82", false, -1);
        row("lead then ascii", "\xe2(a", false, -1);
        row("invalid byte FF", "\xff", false, -1);
        row("broken after eight ascii", "12345678\xc3", false, -1);
        row("broken in the ninth word", std::string(64, 'a') + "\x80" + std::string(7, 'b'), false,
            -1);
        row("NUL is valid UTF-8", "a\0b"s, true, 3);
    }
    void sequences() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(int, characters);
        const std::string text = bytes.toStdString();
        QCOMPARE(isValidUtf8(text), valid);
        QCOMPARE(validByQt(text), valid);
        if (valid) QCOMPARE(utf8Length(text), static_cast<std::size_t>(characters));
        // Neither database keeps a NUL as given.
        QCOMPARE(isStorableText(text), valid && !bytes.contains('\0'));
    }

    // Random mixtures of whole characters, stray continuation and lead
    // bytes and ASCII runs, at every offset from a word's start: the checker
    // and Qt's decoder agree on each.
    void randomBytesAsQt() {
        std::mt19937 random(62);
        const std::vector<std::string> pieces = {"a",
                                                 "12345678",
                                                 "\xc3\xa9",
                                                 "\xe2\x82\xac",
                                                 "\xf0\x9f\x98\x80",
                                                 "\x80",
                                                 "\xbf",
                                                 "\xc3",
                                                 "\xe2\x82",
                                                 "\xf0\x9f\x98",
                                                 "\xed\xa0\x80",
                                                 "\xc0\xaf",
                                                 "\xf4\x90\x80\x80",
                                                 "\xff",
                                                 " "};
        int invalid = 0;
        for (int round = 0; round < 20000; ++round) {
            std::string text(random() % 9, 'x');
            const int count = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < count; ++i) {
                const std::string& piece = pieces[random() % pieces.size()];
                text += random() % 3 == 0 ? piece : std::string(random() % 10, 'y') + piece;
            }
            const bool expected = validByQt(text);
            invalid += expected ? 0 : 1;
            QVERIFY2(isValidUtf8(text) == expected,
                     QByteArray::fromStdString(text).toHex(' ').constData());
        }
        QVERIFY(invalid > 5000 && invalid < 19000);
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerUtf8Text)

}  // namespace tst_server_utf8_text
#include "tst_server_utf8_text.moc"
