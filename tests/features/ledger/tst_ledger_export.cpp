/*
 * Checks how one month of the personal ledger becomes a summary, CSV sections and a PDF. A
 * hand-made input goes either straight to the functions that shape the data or through run(),
 * which asks a fake save panel for a path and writes the file there; a PDF is read back with
 * pdftotext. Clock, language, translations, font loader and snack bar are shared state. The
 * Turkish texts are replaced once for the whole class, while clock, panel and snack bar are set up
 * again before each test.
 */
#include "core/l10n/localization.h"
#include "core/l10n/localization_testing.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/ledger/ledger_export.h"
#include "features/ledger/ledger_month.h"
#include "test_paths.h"

#include "support/fake_save_panel.h"
#include "support/form_env.h"
#include "support/ledger_records.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace tst_ledger_export {

namespace {

// 14 Mehr 1403 at 10:00, the same day as the unpaid bill in the fixture. That makes the bill due
// today and not yet overdue.
const QDateTime kNow = jalali(1403, 7, 14, 10);
const QString kRentRule = QStringLiteral("9b2f6c1e-4d3a-4f8b-a1c2-7e5d9f0b3a61");
const QString kGymRule = QStringLiteral("1c7e2a9d-5b4f-4e3a-8d6c-2f1a0b9e8d72");

// Puts the rule last and optional, so entries made by hand can leave it out; ledgerEntry() takes
// it before the title.
LedgerEntry entry(const char *uuid, LedgerKind kind, LedgerCategory category, qint64 amount,
                  const QDateTime& date, bool paid, const QString& title,
                  std::optional<QString> rule = std::nullopt) {
    return ledgerEntry(QString::fromLatin1(uuid), kind, category, amount, date, paid,
                       std::move(rule), title);
}

// Every rule made here is an expense due on day 5, starting on 5 Farvardin 1403. With the end
// date, that start gives the instalment numbers the tests expect.
LedgerRule rule(const QString& uuid, const QString& title, LedgerCategory category, qint64 amount,
                bool active, std::optional<QDateTime> end) {
    LedgerRule r;
    r.uuid = uuid;
    r.kind = LedgerKind::expense;
    r.title = title;
    r.category = category;
    r.amount = amount;
    r.dayOfMonth = 5;
    r.startDate = jalali(1403, 1, 5);
    r.endDate = std::move(end);
    r.active = active;
    return r;
}

// Mehr 1403: salary in, rent (one rule-made) and an untitled bill out.
LedgerExportInput fixtureMonth() {
    LedgerExportInput in;
    in.entries = {
        entry("e1", LedgerKind::income, LedgerCategory::salary, 2'000'000, jalali(1403, 7, 1), true,
              QStringLiteral("Salary")),
        entry("e2", LedgerKind::expense, LedgerCategory::rent, 1'000'000, jalali(1403, 7, 5), false,
              QStringLiteral("Flat"), kRentRule),
        entry("e3", LedgerKind::expense, LedgerCategory::rent, 500'000, jalali(1403, 7, 8), true,
              QStringLiteral("Parking, garage")),
        entry("e4", LedgerKind::expense, LedgerCategory::bills, 1'000'000, jalali(1403, 7, 14),
              false, QStringLiteral("  ")),
    };
    // The sums are typed in, not added up from the entries, so a change to an entry has to be
    // repeated here: 1,000,000 + 500,000 + 1,000,000 = 2,500,000 spent.
    in.income = 2'000'000;
    in.expense = 2'500'000;
    in.committed = 1'000'000;
    in.earned = 3'200'000;
    // An entry of 5 Mehr is the 7th instalment, as Farvardin is the first. The total is 12
    // although the rule ends on 1 Esfand, before that month's day 5. Gym is paused and has no end
    // or entry, so it belongs in no output.
    in.rules = {rule(kRentRule, QStringLiteral("Flat"), LedgerCategory::rent, 1'000'000, true,
                     jalali(1403, 12, 1)),
                rule(kGymRule, QStringLiteral("Gym"), LedgerCategory::subscription, 300'000, false,
                     std::nullopt)};
    // The label is made while the fixture is built, so a test that switches the language does so
    // before calling fixtureMonth().
    in.monthLabel = LedgerMonth{1403, 7}.label();
    in.now = kNow;
    return in;
}

// Gives an empty string on a timeout or an error exit. An empty text would pass a negated
// contains(), so the tests check for something present first.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Qt takes a plain function as message handler, which cannot carry any state, so the lines are
// gathered in a global.
QStringList s_debugLines;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    s_debugLines << message;
}

}  // namespace

class TestLedgerExport : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        localizationProvider().init();
        // Texts that a wording change cannot move: the fixture pins the layout.
        for (const char *key : {"common.toman",           "ledger.income",
                                "ledger.expense",         "ledger.balance",
                                "ledger.committed",       "ledger.earned",
                                "ledger.export_title",    "ledger.export_by_category",
                                "ledger.export_entries",  "ledger.rules_title",
                                "finance.category",       "finance.count",
                                "reports.col_amount",     "reports.col_desc",
                                "reports.col_date",       "ledger.col_status",
                                "ledger.entry_title",     "ledger.day_of_month",
                                "ledger.col_instalments", "ledger.col_remaining",
                                "ledger.status_paid",     "ledger.overdue",
                                "ledger.unpaid",          "reports.pdf_empty",
                                "ledger.cat_rent",        "ledger.cat_bills",
                                "ledger.cat_salary",      "ledger.cat_subscription"}) {
            // Each text becomes its own key in T(...), so the committed CSV shows which key fills
            // which cell.
            const QString k = QString::fromLatin1(key);
            setTranslationForTesting(QStringLiteral("tr"), k, QStringLiteral("T(%1)").arg(k));
        }
        // These two need placeholders; with the general pattern the instalment numbers would
        // vanish from the output.
        setTranslationForTesting(QStringLiteral("tr"), QStringLiteral("ledger.instalment"),
                                 QStringLiteral("T(instalment {current}/{total})"));
        setTranslationForTesting(QStringLiteral("tr"), QStringLiteral("ledger.instalment_short"),
                                 QStringLiteral("{current}/{total}"));
    }
    void init() {
        DeviceClock::setSourceForTesting([] { return kNow; });
        m_env = std::make_unique<FormEnv>();
        m_panel = FakeSavePanel::install();
        // Drops messages left by an earlier test, so the snack that is read later comes from the
        // test at hand.
        toolkitSnackBarProvider().removeAll();
    }
    void cleanup() {
        // Removes a loader that a test put in, or the next PDF export would fail with the same
        // made-up font error.
        LedgerExport::setKitLoaderForTesting({});
        m_env.reset();
        DeviceClock::setSourceForTesting({});
    }

    void summaryHasThreePairsWithoutCommitted() {
        LedgerExportInput in = fixtureMonth();
        // Income, expense and balance are always there, and a committed sum adds two more pairs,
        // itself and the earned one. The balance is 2,000,000 - 2,500,000 = -500,000, shown with
        // the minus sign U+2212.
        QCOMPARE(LedgerExport::summary(in).size(), 5);
        QCOMPARE(LedgerExport::summary(in)[2].second,
                 QStringLiteral("\u2212500,000 ") + Localization::text("common.toman"));
        QCOMPARE(LedgerExport::summary(in)[3].first, Localization::text("ledger.committed"));
        in.committed = 0;
        QCOMPARE(LedgerExport::summary(in).size(), 3);
    }

    void csvOfAFixtureMonthMatchesTheCommittedFile() {
        givenLanguage(QStringLiteral("tr"));
        const QString text = CsvKit::encode(LedgerExport::csvSections(fixtureMonth()));
        QFile expected(QStringLiteral(KORVALT_TEST_DATA_DIR "/ledger/mehr-1403.csv"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so line endings have to match as well.
        QCOMPARE(text, QString::fromUtf8(expected.readAll()));
        // Both rent entries add up to one category row: 1,000,000 + 500,000. The CSV writes plain
        // digits with an ASCII hyphen, unlike the PDF with its grouped digits and U+2212.
        QVERIFY(text.contains(QStringLiteral("T(ledger.cat_rent),2,-1500000")));
    }

    void withoutActiveRulesThereIsNoRulesSection() {
        LedgerExportInput in = fixtureMonth();
        // Flat is the only active rule of the fixture, so pausing it leaves none and the fourth
        // section disappears.
        in.rules[0].active = false;
        QCOMPARE(LedgerExport::csvSections(in).size(), 3);
        QCOMPARE(LedgerExport::csvSections(fixtureMonth()).size(), 4);
        // A paused rule still names the instalment of its entries.
        QVERIFY(
            LedgerExport::entries(in).rows[1][0].endsWith(QStringLiteral(" (Instalment 7 of 12)")));
    }

    void statesFollowTheTimeOfTheExport() {
        const auto rows = LedgerExport::entries(fixtureMonth()).rows;
        QStringList states;
        for (const auto& row : rows) states << row[3];
        // Salary, then rent (overdue, paid), then today's bill.
        QCOMPARE(states, (QStringList{Localization::text("ledger.status_paid"),
                                      Localization::text("ledger.overdue"),
                                      Localization::text("ledger.status_paid"),
                                      Localization::text("ledger.unpaid")}));
        // The bill's title holds only spaces, so the name of its category takes its place.
        QCOMPARE(rows[3][0], Localization::text("ledger.cat_bills"));
    }

    void pdfShowsTheMonthAndPausedRulesOnlyAsNotes() {
        LedgerExportInput in = fixtureMonth();
        in.rules[0].active = false;
        waitForTask(LedgerExport::run(ExportFormat::Pdf, in));
        // Exactly one name means that the panel was asked once. The path it handed out is where
        // the PDF is then read.
        QCOMPARE(m_panel->suggestedNames, QStringList{QStringLiteral("personal-ledger.pdf")});
        const QString text = pdfText(m_panel->lastPath);
        QVERIFY2(text.contains(QStringLiteral("\u22121,500,000")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("(Instalment 7 of 12)")));
        QVERIFY(text.contains(Localization::text("ledger.export_entries")));
        QVERIFY(!text.contains(Localization::text("ledger.rules_title")));
    }

    // pdftotext gives the visual order: the sign stands left of the digits,
    // before the amount, as the ledger tab shows it.
    void persianPdfPutsTheSignBeforeTheAmount() {
        givenLanguage(QStringLiteral("fa"));
        waitForTask(LedgerExport::run(ExportFormat::Pdf, fixtureMonth()));
        const QString text = pdfText(m_panel->lastPath);
        QVERIFY2(text.contains(QStringLiteral("\u2212۱,۵۰۰,۰۰۰")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("۱,۵۰۰,۰۰۰\u2212")));
        givenLanguage(QStringLiteral("en"));
    }

    void fileNamesFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("base");
        // Only Persian has a file name of its own; the other three languages share the English
        // one.
        QTest::newRow("fa") << "fa" << QStringLiteral("دخل-و-خرج");
        QTest::newRow("en") << "en" << QStringLiteral("personal-ledger");
        QTest::newRow("tr") << "tr" << QStringLiteral("personal-ledger");
        QTest::newRow("fr") << "fr" << QStringLiteral("personal-ledger");
    }
    void fileNamesFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, base);
        givenLanguage(language);
        QCOMPARE(LedgerExport::fileName(ExportFormat::Csv), base + QStringLiteral(".csv"));
        QCOMPARE(LedgerExport::fileName(ExportFormat::Pdf), base + QStringLiteral(".pdf"));
        waitForTask(LedgerExport::run(ExportFormat::Csv, fixtureMonth()));
        // value(0) gives an empty string when the panel was never asked, so the comparison fails
        // cleanly instead of reading past the end of the list.
        QCOMPARE(m_panel->suggestedNames.value(0), base + QStringLiteral(".csv"));
    }

    void aFontFailureIsOneLineAndTheSnack() {
        LedgerExport::setKitLoaderForTesting([](bool) -> QCoro::Task<PdfKit> {
            throw PdfError("font missing");
            // Never reached, but co_return is what makes the lambda a coroutine. The exception is
            // then kept in the task and surfaces when the export awaits it, as with a real loader,
            // and not at the call itself.
            co_return co_await PdfKit::load(false);
        });
        s_debugLines.clear();
        const auto old = qInstallMessageHandler(collect);
        waitForTask(LedgerExport::run(ExportFormat::Pdf, fixtureMonth()));
        // The old handler goes back before the first comparison, because a failing QCOMPARE
        // returns at once and would leave collect() installed.
        qInstallMessageHandler(old);
        QCOMPARE(
            s_debugLines.filter(QStringLiteral("ledger PDF export failed: font missing")).size(),
            1);
        QCOMPARE(toolkitSnackBarProvider().message(), Localization::text("reports.pdf_failed"));
        // The fonts are loaded before a path is asked for, so a failure shows no save panel and
        // creates no file.
        QVERIFY(m_panel->suggestedNames.isEmpty());
    }

  private:
    // Hands one code to both Formats and the localization provider, so numbers and texts cannot be
    // set to different languages here.
    static void givenLanguage(const QString& code) {
        Formats::setLanguage(code);
        localizationProvider().setLanguage(code);
    }

    std::unique_ptr<FormEnv> m_env;
    // Points at the panel installed by the latest init(); nothing in this class deletes it.
    FakeSavePanel *m_panel = nullptr;
};

KORVALT_TEST_MAIN(TestLedgerExport)

}  // namespace tst_ledger_export
#include "tst_ledger_export.moc"
