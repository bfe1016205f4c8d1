// Uploaded names as a hostile client gives them (paths, control characters,
// broken or overlong UTF-8) come down to a bare name; stored files are only
// ever reached by the ids the store made, never by a path a caller passes.
#include "file_store.h"
#include "support/test_main.h"
#include "utf8_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace tst_server_file_store {

using namespace std::string_literals;

class TstServerFileStore : public QObject {
    Q_OBJECT

  private slots:
    void bareNames_data() {
        QTest::addColumn<QByteArray>("uploaded");
        QTest::addColumn<QByteArray>("bare");
        const auto row = [](const char *name, const std::string& uploaded,
                            const std::string& bare) {
            QTest::newRow(name) << QByteArray::fromStdString(uploaded)
                                << QByteArray::fromStdString(bare);
        };
        row("plain", "brief.pdf", "brief.pdf");
        row("unix path", "../../etc/passwd", "passwd");
        row("windows path", "C:\\Users\\ann\\logo.png", "logo.png");
        row("mixed separators", "a/b\\c/d.txt", "d.txt");
        row("ends in a separator", "photos/", "file");
        row("parent folder", "a/..", "file");
        row("parent folder in blanks", " .. ", "file");
        row("current folder", ".", "file");
        row("three dots are a name", "...", "...");
        row("control characters", "\x01na\x1bme\x7f.txt\r\n", "name.txt");
        row("NUL inside", "evil\0.png"s, "evil.png");
        row("only controls", "\x01\x02", "file");
        row("empty", "", "file");
        row("blanks around", "  report final.pdf \t", "report final.pdf");
        row("persian", "فاکتور ۱۴۰۲.pdf", "فاکتور ۱۴۰۲.pdf");
        row("broken UTF-8 keeps its ASCII", "caf\xe9 menu.txt", "caf menu.txt");
        row("overlong slash is no separator", "a\xc0\xaf..\xc0\xafpasswd", "a..passwd");
        // What Windows would name the file: the blocked-type check sees that.
        row("dot at the end", "setup.exe.", "setup.exe");
        row("dots and blanks at the end", "setup.exe . .. ", "setup.exe");
        row("controls hide a dot at the end", "run.bat.\x01\x7f", "run.bat");
        row("dots inside stay", "v1.2..final.pdf", "v1.2..final.pdf");
        // The direction controls: an override that makes "exe.pdf" of "fdp.exe".
        row("right-to-left override", "invoice\u202efdp.exe", "invoicefdp.exe");
        row("every direction control",
            "a\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u061cb.txt",
            "ab.txt");
        row("override before a dot at the end", "x.exe.\u202e", "x.exe");
        row("joiners stay in persian", "نامه\u200cها.pdf", "نامه\u200cها.pdf");
        row("neighbours of the controls stay", "\u2065\u206a\u202f\u200d.txt",
            "\u2065\u206a\u202f\u200d.txt");
    }
    void bareNames() {
        QFETCH(QByteArray, uploaded);
        QFETCH(QByteArray, bare);
        QCOMPARE(QByteArray::fromStdString(bareFileName(uploaded.toStdString())), bare);
    }

    // A long name is cut to 255 bytes on a character's boundary, so what is
    // left is still UTF-8 whatever the characters' widths.
    void longNamesCutOnACharacter_data() {
        QTest::addColumn<QByteArray>("character");
        QTest::newRow("ascii") << QByteArray("a");
        QTest::newRow("two bytes") << QByteArray("\xd9\x81");
        QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac");
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
    }
    void longNamesCutOnACharacter() {
        QFETCH(QByteArray, character);
        for (int shift = 0; shift < 4; ++shift) {
            const std::string name = std::string(static_cast<std::size_t>(shift), 'x') +
                                     character.repeated(300).toStdString();
            const std::string bare = bareFileName(name);
            QVERIFY(bare.size() <= 255);
            QVERIFY(bare.size() > 250);
            QVERIFY(isValidUtf8(bare));
            QCOMPARE(bare, name.substr(0, bare.size()));
        }
    }

    // A cut at 255 bytes that ends in a dot or a blank drops them too, so
    // "...exe.png" cut after its "exe." is still seen as an .exe.
    void longNamesCutBeforeADotEndWithoutIt() {
        for (const std::string tail : {".exe.png", ".exe  .png", ".exe\u202e.png"}) {
            const std::string name = std::string(250, 'a') + tail;
            const std::string bare = bareFileName(name);
            QCOMPARE(bare, std::string(250, 'a') + ".exe");
        }
    }

    void storedFilesOnlyByTheirIds() {
        QTemporaryDir data;
        const std::string folder = data.filePath("files").toStdString();
        QFile secret(data.filePath("secret"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("not yours");
        secret.close();
        FileStore store(folder);

        const std::string bytes = "\x89PNG\0\r\n"s + std::string(100000, '\xff');
        const std::string id = store.save(bytes);
        QCOMPARE(store.read(id), std::optional<std::string>(bytes));
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                 QStringList{QString::fromStdString(id)});
        QVERIFY(store.save(bytes) != id);

        for (const std::string& hostile : {"../secret"s, "/etc/passwd"s, ""s, "ABCDEF"s,
                                           id + "/.."s, id + ".part"s, "0\0../secret"s}) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)store.read(hostile));
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.remove(hostile));
        }
        QVERIFY(secret.exists());
        store.remove(id);
        QCOMPARE(store.read(id), std::optional<std::string>());
        store.remove(id);  // twice: nothing to do
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerFileStore)

}  // namespace tst_server_file_store
#include "tst_server_file_store.moc"
