/*
 * Checks how values become CSV text and how that text reaches a file. Single cells are tested for
 * quoting and for turning localized numbers into plain ones, then whole sections for their exact
 * layout. The last tests go through the save panel, with a fake one installed first whose answer
 * decides between a written file, a cancel and an error. Sharing reports an error by throwing,
 * exporting by its outcome value.
 */
#include "core/export/csv_kit.h"
#include "core/utils/formats.h"
#include "support/fake_save_panel.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

namespace tst_csv_kit {

class TestCsvKit : public QObject {
    Q_OBJECT

  private slots:
    void init() { cleanup(); }
    void cell_data();
    void cell();
    void amountsWithTheSystemGroupSeparator_data();
    void amountsWithTheSystemGroupSeparator();
    void encodeWritesSectionsExactly();
    void emptySectionWithoutNote();
    void shareWritesBomAndText();
    void shareCancelled();
    void shareFails();
    void exportSaysHowItWentAndNeverThrows_data();
    void exportSaysHowItWentAndNeverThrows();
    // Runs after each test, and before it through init. Locale, language and save panel are
    // global, so a test that changes them, as the locale rows do, would otherwise affect the ones
    // after it.
    void cleanup() {
        Formats::setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        Formats::setLanguage("en");
        SavePanel::setInstance(nullptr);
    }
};

void TestCsvKit::cell_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("comma quoted") << "a, b"
                                  << "\"a, b\"";
    QTest::newRow("quote doubled") << "say \"hi\""
                                   << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break kept") << "one\ntwo"
                                     << "\"one\ntwo\"";
    QTest::newRow("CR quoted") << "one\rtwo"
                               << "\"one\rtwo\"";
    QTest::newRow("plain text") << "hello"
                                << "hello";
    // A cell that reads as a number loses its grouping marks and gets ASCII digits, so no comma is
    // left that would need quotes.
    QTest::newRow("grouped amount") << "1,234,567"
                                    << "1234567";
    QTest::newRow("Persian grouped amount") << u"۱٬۲۳۴٬۵۶۷"_qs << "1234567";
    QTest::newRow("minus sign") << u"\u22121,500"_qs << "-1500";
    // U+200E goes and U+2212 becomes the ASCII hyphen, whereas the direction mark in the text row
    // further down stays.
    QTest::newRow("Persian negative with direction mark") << u"\u200E\u2212۱٬۵۰۰"_qs << "-1500";
    QTest::newRow("Jalali date") << u"۱۴۰۳/۰۷/۰۵"_qs << "1403/07/05";
    QTest::newRow("time") << u"۱۲:۳۰"_qs << "12:30";
    // The Arabic percent sign makes the cell text, and then its digits stay Persian too.
    QTest::newRow("Arabic percent is text") << u"۴۵٪"_qs << u"۴۵٪"_qs;
    QTest::newRow("Latin percent") << "45%"
                                   << "45%";
    QTest::newRow("text with digits keeps commas") << "Room 4, floor 2"
                                                   << "\"Room 4, floor 2\"";
    QTest::newRow("direction marks in text stay") << u"\u200Fabc"_qs << u"\u200Fabc"_qs;
    QTest::newRow("empty") << ""
                           << "";
}

void TestCsvKit::cell() {
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(CsvKit::cell(value), written);
}

void TestCsvKit::amountsWithTheSystemGroupSeparator_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("tr") << "tr_TR";
    QTest::newRow("de") << "de_DE";
    QTest::newRow("fr") << "fr_FR";
    QTest::newRow("fa") << "fa_IR";
    QTest::newRow("en") << "en_US";
}

// Formats writes the amounts and cell has to undo it, whatever group mark, digits and minus sign
// the locale brings.
void TestCsvKit::amountsWithTheSystemGroupSeparator() {
    QFETCH(QString, locale);
    Formats::setSystemLocale(QLocale(locale));
    Formats::setLanguage(locale.left(2));
    const QString amount = Formats::money(1234567);
    const QString negative = Formats::money(-1500);
    QCOMPARE(CsvKit::cell(amount), u"1234567"_qs);
    QCOMPARE(CsvKit::cell(negative), u"-1500"_qs);
}

// A section is its title, header, rows and note, with a blank line before the next one. Values
// follow the rules of cell: 1,250,000 turns into 1250000, while the comma in the note brings
// quotes.
void TestCsvKit::encodeWritesSectionsExactly() {
    const QList<CsvSection> sections{
        {"Tasks",
         {"Title", "Note", "Amount"},
         {{"Logo", "a, b", "1,250,000"}, {"Site", "x\"y", "0"}},
         {}},
        {"Empty", {"A"}, {}, QStringLiteral("Nothing, yet")},
    };
    QCOMPARE(CsvKit::encode(sections),
             u"Tasks\r\nTitle,Note,Amount\r\nLogo,\"a, b\",1250000\r\nSite,\"x\"\"y\",0\r\n"
             u"\r\nEmpty\r\nA\r\n\"Nothing, yet\"\r\n"_qs);
}

void TestCsvKit::emptySectionWithoutNote() {
    QCOMPARE(CsvKit::encode({{"T", {"A", "B"}, {}, {}}}), u"T\r\nA,B\r\n"_qs);
    QCOMPARE(CsvKit::encode({}), QString());
}

void TestCsvKit::shareWritesBomAndText() {
    FakeSavePanel *panel = FakeSavePanel::install();
    const QString text = u"عنوان\r\nA\r\n"_qs;
    QVERIFY(waitForTask(CsvKit::share(text, u"کارها.csv"_qs)));
    QCOMPARE(panel->mimeTypes, QStringList{"text/csv"});
    QCOMPARE(panel->suggestedNames, QStringList{u"کارها.csv"_qs});
    QFile f(panel->lastPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file starts with the three bytes of the UTF-8 byte order mark, which the text given to
    // share does not hold.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void TestCsvKit::shareCancelled() {
    FakeSavePanel *panel = FakeSavePanel::install();
    panel->answer = FakeSavePanel::Answer::Cancel;
    QVERIFY(!waitForTask(CsvKit::share("x", "x.csv")));
}

// Two failures give the same exception: the panel itself failing, and a chosen path in a directory
// that does not exist.
void TestCsvKit::shareFails() {
    FakeSavePanel *panel = FakeSavePanel::install();
    panel->answer = FakeSavePanel::Answer::Fail;
    QVERIFY_THROWS_EXCEPTION(SavePanelError, waitForTask(CsvKit::share("x", "x.csv")));
    panel->answer = FakeSavePanel::Answer::Choose;
    panel->pathToChoose = "/nonexistent-dir/x.csv";
    QVERIFY_THROWS_EXCEPTION(SavePanelError, waitForTask(CsvKit::share("x", "x.csv")));
}

void TestCsvKit::exportSaysHowItWentAndNeverThrows_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("outcome");
    QTest::newRow("saved") << int(FakeSavePanel::Answer::Choose) << int(CsvExportOutcome::Saved);
    QTest::newRow("cancelled") << int(FakeSavePanel::Answer::Cancel)
                               << int(CsvExportOutcome::Cancelled);
    QTest::newRow("failed") << int(FakeSavePanel::Answer::Fail) << int(CsvExportOutcome::Failed);
}

void TestCsvKit::exportSaysHowItWentAndNeverThrows() {
    QFETCH(int, answer);
    QFETCH(int, outcome);
    FakeSavePanel *panel = FakeSavePanel::install();
    panel->answer = FakeSavePanel::Answer(answer);
    // Has to be set before the call. It also makes the test fail if the debug message does not
    // come.
    if (outcome == int(CsvExportOutcome::Failed))
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("csv export failed"));
    // waitForTask passes on an exception, as shareFails shows, so an export that throws would not
    // reach the comparison.
    const CsvExportOutcome got =
        waitForTask(exportCsvFile("tasks.csv", {{"T", {"A"}, {{"1"}}, {}}}));
    QCOMPARE(int(got), outcome);
    QCOMPARE(panel->suggestedNames, QStringList{"tasks.csv"});
    if (panel->answer == FakeSavePanel::Answer::Choose) QVERIFY(QFile::exists(panel->lastPath));
}

KORVALT_TEST_MAIN(TestCsvKit)

}  // namespace tst_csv_kit
#include "tst_csv_kit.moc"
