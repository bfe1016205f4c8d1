/*
 * Checks the ledger's month arithmetic, its labels, the grouping of entries by category and the
 * figures computed for one month. Entries, rules and payments are built in memory and passed in as
 * arguments, so no repository is involved. The state shared between tests is the current language,
 * which is put back to English before each of them. Amounts are whole 64-bit numbers, and the last
 * tests push them to the limit.
 */
#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "features/ledger/ledger_figures.h"
#include "support/ledger_records.h"
#include "support/test_main.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace tst_ledger_month {

using namespace Qt::StringLiterals;

namespace {

// The language is held in two places, and labels mix words with formatted digits. Setting only one
// would leave the other at the language of an earlier test.
void givenLanguage(const QString& code) {
    Formats::setLanguage(code);
    localizationProvider().setLanguage(code);
}

// The static counter gives each entry its own id for the whole run. Leaving out the rule means the
// entry was typed by hand, which is what the committed figure depends on.
LedgerEntry entry(LedgerKind kind, LedgerCategory category, qint64 amount, const QDateTime& date,
                  bool paid = true, std::optional<QString> rule = std::nullopt) {
    static int next = 0;
    return ledgerEntry(QStringLiteral("e-%1").arg(++next), kind, category, amount, date, paid,
                       std::move(rule));
}

// The id is built from the amount, so payments in one list need different amounts to have
// different ids. A transfer pair has them through its sign: 250 and -250.
PaymentRecord payment(qint64 amount, const QDateTime& date) {
    PaymentRecord p;
    p.uuid = QStringLiteral("p-%1").arg(amount);
    p.amount = amount;
    p.date = date;
    return p;
}

// Start and end dates stay at their defaults. A test that needs a period, such as the one on
// instalments, sets them itself.
LedgerRule rule(const QString& uuid, LedgerKind kind, qint64 amount, bool active) {
    LedgerRule r;
    r.uuid = uuid;
    r.kind = kind;
    r.amount = amount;
    r.active = active;
    return r;
}

const LedgerMonth kMehr1403{1403, 7};
constexpr auto kIncome = LedgerKind::income;
constexpr auto kExpense = LedgerKind::expense;

}  // namespace

}  // namespace tst_ledger_month
// Q_DECLARE_METATYPE specialises a Qt template and must stand at global scope, so the namespace is
// closed above and opened again below. It also has to come before the data functions that use
// these types as columns.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::vector<LedgerEntry>)
Q_DECLARE_METATYPE(std::vector<PaymentRecord>)
namespace tst_ledger_month {

class TestLedgerMonth : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

  private slots:
    void initTestCase() {
        // Redirected before the localization starts, so that settings written through this path go
        // to a temporary folder that is removed along with the test object.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        localizationProvider().init();
        // Fixes the system locale, so the results don't depend on the machine that runs the tests.
        Formats::setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Several tests switch to another language and don't switch back, so English is set again
    // before every test and data row.
    void init() { givenLanguage(QStringLiteral("en")); }

    void stepsAcrossTheNewYear() {
        const LedgerMonth esfand{1403, 12};
        QCOMPARE(esfand.stepped(1), (LedgerMonth{1404, 1}));
        QCOMPARE((LedgerMonth{1404, 1}).stepped(-1), esfand);
        // index() numbers the months in a single sequence, and fromIndex() must undo it exactly.
        // Month 12 is the case where an error of one would spill into the next year.
        QCOMPARE(LedgerMonth::fromIndex(esfand.index()), esfand);
        QCOMPARE(esfand.stepped(-12), (LedgerMonth{1402, 12}));
    }

    void containsOnlyItsOwnDays() {
        QVERIFY(kMehr1403.contains(jalali(1403, 7, 1)));
        // The last day belongs to the month up to its late hours. Mehr has 30 days and Shahrivar
        // 31, so 30 Mehr at 23:00 is inside and 31 Shahrivar at 23:00 is the day just before it.
        QVERIFY(kMehr1403.contains(jalali(1403, 7, 30, 23)));
        QVERIFY(!kMehr1403.contains(jalali(1403, 8, 1)));
        QVERIFY(!kMehr1403.contains(jalali(1403, 6, 31, 23)));
    }

    void labelsFollowTheLanguage() {
        QCOMPARE(kMehr1403.label(), QStringLiteral("Mehr 1403"));
        givenLanguage(QStringLiteral("fa"));
        QCOMPARE((LedgerMonth{1404, 1}).label(), QStringLiteral("فروردین ۱۴۰۴"));
    }

    void changeLabels_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<std::optional<qint64>>("previous");
        QTest::addColumn<QString>("label");
        // Qt Test matches a cell to its column by type, so the values are written as qint64 and
        // std::optional rather than as plain integers.
        const std::optional<qint64> prev = 200'000;
        QTest::newRow("half up") << qint64(300'000) << prev << QStringLiteral("+50%");
        QTest::newRow("half down") << qint64(100'000) << prev << QStringLiteral("\u221250%");
        // A change of 1000 on 200000 is 0.5 percent and rounds to 1. The next row is its mirror:
        // -0.5 becomes -1, so halves round away from zero on both sides.
        QTest::newRow("exactly half a percent") << qint64(201'000) << prev << QStringLiteral("+1%");
        QTest::newRow("minus half a percent")
            << qint64(199'000) << prev << QStringLiteral("\u22121%");
        // 999 on 200000 is 0.4995 percent, which rounds to 0. The label is then empty instead of
        // showing a zero change.
        QTest::newRow("rounds to nothing") << qint64(200'999) << prev << QString();
        QTest::newRow("no previous entries")
            << qint64(300'000) << std::optional<qint64>() << QString();
        // A previous total of zero has no percentage, as it would mean dividing by zero. It gives
        // an empty label, just like a month without entries.
        QTest::newRow("previous zero") << qint64(300'000) << std::optional<qint64>(0) << QString();
    }
    void changeLabels() {
        QFETCH(qint64, total);
        QFETCH(std::optional<qint64>, previous);
        QFETCH(QString, label);
        QCOMPARE(ledgerChangeLabel(total, previous), label);
    }

    void leadLabelsReadTheCountsForm_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("label");
        // English and French have separate forms for one and for more, so both counts are tried.
        // Turkish and Persian are tried with one, and Persian must also change the digit.
        QTest::newRow("en one") << "en" << qint64(1) << "1 day before";
        QTest::newRow("en more") << "en" << qint64(3) << "3 days before";
        QTest::newRow("fr one") << "fr" << qint64(1) << "1 jour avant";
        QTest::newRow("fr more") << "fr" << qint64(2) << "2 jours avant";
        QTest::newRow("tr one") << "tr" << qint64(1) << u"1 gün önce"_s;
        QTest::newRow("fa one") << "fa" << qint64(1) << u"۱ روز قبل"_s;
    }
    void leadLabelsReadTheCountsForm() {
        QFETCH(QString, language);
        QFETCH(qint64, days);
        QFETCH(QString, label);
        givenLanguage(language);
        QCOMPARE(ledgerLeadLabel(days), label);
    }

    void changeLabelUsesPersianDigitsUnderFa() {
        givenLanguage(QStringLiteral("fa"));
        // The percent sign changes along with the digits, while the plus stays as it is.
        QCOMPARE(ledgerChangeLabel(300'000, 200'000), QStringLiteral("+۵۰٪"));
    }

    void groupsPutIncomeFirstThenLargerTotals() {
        const QDateTime d = jalali(1403, 7, 3);
        // Totals are salary 100, food 900, rent 500 + 1 and bills 500. Salary leads as income
        // despite being the smallest, and the two rent entries, first and last in the list, must
        // end up in one group.
        const std::vector<LedgerEntry> items{entry(kExpense, LedgerCategory::rent, 500, d),
                                             entry(kIncome, LedgerCategory::salary, 100, d),
                                             entry(kExpense, LedgerCategory::bills, 500, d),
                                             entry(kExpense, LedgerCategory::food, 900, d),
                                             entry(kExpense, LedgerCategory::rent, 1, d)};
        const auto groups = groupByCategory(items);
        QCOMPARE(groups.size(), std::size_t(4));
        QCOMPARE(groups[0].category, LedgerCategory::salary);
        QCOMPARE(groups[1].category, LedgerCategory::food);
        // rent (501) now outweighs bills (500).
        QCOMPARE(groups[2].category, LedgerCategory::rent);
        QCOMPARE(groups[2].items.size(), std::size_t(2));
        QCOMPARE(groups[3].category, LedgerCategory::bills);
    }

    void equalTotalsKeepTheirFirstAppearance() {
        const QDateTime d = jalali(1403, 7, 3);
        // Rent and bills tie at 500, so the order in which they first appear decides. Income still
        // moves to the front from the middle of the list.
        const auto groups = groupByCategory(
            std::vector<LedgerEntry>{entry(kExpense, LedgerCategory::rent, 500, d),
                                     entry(kIncome, LedgerCategory::salary, 100, d),
                                     entry(kExpense, LedgerCategory::bills, 500, d)});
        QCOMPARE(groups[0].category, LedgerCategory::salary);
        QCOMPARE(groups[1].category, LedgerCategory::rent);
        QCOMPARE(groups[2].category, LedgerCategory::bills);
    }

    void figures_data() {
        QTest::addColumn<std::vector<LedgerEntry>>("entries");
        QTest::addColumn<std::vector<PaymentRecord>>("payments");
        QTest::addColumn<QList<qint64>>(
            "expected");  // income, expense, unpaid count, unpaid, committed, earned

        const QDateTime in = jalali(1403, 7, 10);
        // The last day of Shahrivar, directly before the month under test, so a boundary that is
        // off by one day would let these records in.
        const QDateTime before = jalali(1403, 6, 31);
        // Expense is 1000 + 300 + 50 = 1350, and committed is 1000 + 300 because those two carry a
        // rule id. The id alone decides: figures() passes no rules at all, so neither id can be
        // looked up.
        QTest::newRow("rule-made expenses are committed, paid or not, rule gone or not")
            << std::vector<LedgerEntry>{entry(kExpense, LedgerCategory::rent, 1000, in, true, "r1"),
                                        entry(kExpense, LedgerCategory::loan, 300, in, false,
                                              "deleted-rule"),
                                        entry(kExpense, LedgerCategory::food, 50, in)}
            << std::vector<PaymentRecord>{} << QList<qint64>{0, 1350, 1, 300, 1300, 0};
        // The 700 counts as income although it hasn't been paid. The unpaid and committed figures
        // concern expenses only, so they stay at 0.
        QTest::newRow("a rule-made income is not committed; unpaid incomes are not counted")
            << std::vector<LedgerEntry>{entry(kIncome, LedgerCategory::salary, 700, in, false,
                                              "r2")}
            << std::vector<PaymentRecord>{} << QList<qint64>{700, 0, 0, 0, 0, 0};
        // 400 + 250 - 250 = 400, and the 9000 falls in the month before. Payments feed the earned
        // figure alone; income stays 0.
        QTest::newRow("every payment of the month is earned; a transfer pair adds nothing")
            << std::vector<LedgerEntry>{}
            << std::vector<PaymentRecord>{payment(400, in), payment(250, in), payment(-250, in),
                                          payment(9000, before)}
            << QList<qint64>{0, 0, 0, 0, 0, 400};
        QTest::newRow("entries of other months stay out")
            << std::vector<LedgerEntry>{entry(kExpense, LedgerCategory::rent, 1000, before, false,
                                              "r1")}
            << std::vector<PaymentRecord>{} << QList<qint64>{0, 0, 0, 0, 0, 0};
    }
    void figures() {
        QFETCH(std::vector<LedgerEntry>, entries);
        QFETCH(std::vector<PaymentRecord>, payments);
        QFETCH(QList<qint64>, expected);
        const auto f = LedgerFigures::compute(entries, {}, payments, kMehr1403);
        QCOMPARE((QList<qint64>{f.income, f.expense, f.unpaidCount, f.unpaidAmount, f.committed,
                                f.earned}),
                 expected);
    }

    void monthEntriesAreInDateOrderAndPreviousTotalsPerPair() {
        const std::vector<LedgerEntry> entries{
            entry(kExpense, LedgerCategory::rent, 10, jalali(1403, 7, 20)),
            entry(kExpense, LedgerCategory::rent, 20, jalali(1403, 7, 2)),
            entry(kExpense, LedgerCategory::rent, 200'000, jalali(1403, 6, 5), false),
            entry(kIncome, LedgerCategory::rent, 5, jalali(1403, 6, 5))};
        // The entry of day 2 was given second but must come first. Previous totals are kept per
        // kind and category, so the rent of 200000 as expense and of 5 as income don't mix, and
        // the unpaid one counts.
        const auto f = LedgerFigures::compute(entries, {}, {}, kMehr1403);
        QCOMPARE(f.entries.size(), std::size_t(2));
        QCOMPARE(f.entries[0].amount, qint64(20));
        QCOMPARE(f.previousTotal(kExpense, LedgerCategory::rent), std::optional<qint64>(200'000));
        QCOMPARE(f.previousTotal(kIncome, LedgerCategory::rent), std::optional<qint64>(5));
        // A pair without entries in the previous month gives no value rather than 0, so a caller
        // can tell the two apart.
        QCOMPARE(f.previousTotal(kExpense, LedgerCategory::bills), std::nullopt);
    }

    void activeRulesCountBothKindsAndSumExpenses() {
        const auto f =
            LedgerFigures::compute({},
                                   {rule("a", kExpense, 100, true), rule("b", kIncome, 1000, true),
                                    rule("c", kExpense, 50, false)},
                                   {}, kMehr1403);
        // Rules a and b are active and both count, but only a is an expense, so the amount is 100.
        // The paused rule c adds to neither figure.
        QCOMPARE(f.rulesCount, 2);
        QCOMPARE(f.rulesAmount, qint64(100));
    }

    void remainingInstalmentsSaturateInsteadOfWrapping() {
        // Half the maximum still fits once or twice, but not ten times.
        LedgerRule r = rule("a", kExpense, std::numeric_limits<qint64>::max() / 2, true);
        r.startDate = jalali(1403, 1, 1);
        r.endDate = jalali(1403, 12, 1);
        const auto progress = LedgerProgress::of(r, jalali(1403, 2, 1));
        // The result can be empty, so this check has to come before the values are read.
        QVERIFY(progress);
        // Farvardin to Esfand is twelve instalments. At 1 Ordibehesht the first two months are no
        // longer counted, which leaves ten, and their total is held at the largest qint64.
        QCOMPARE(progress->remaining, 10);
        QCOMPARE(progress->remainingAmount, std::numeric_limits<qint64>::max());
    }

    void sumsSaturateInsteadOfWrapping() {
        const qint64 max = std::numeric_limits<qint64>::max();
        const QDateTime in = jalali(1403, 7, 10);
        const auto f = LedgerFigures::compute({entry(kExpense, LedgerCategory::rent, max, in),
                                               entry(kExpense, LedgerCategory::rent, max, in)},
                                              {}, {}, kMehr1403);
        // The sum stops at the maximum. Wrapped round it would be -2, a negative expense, and the
        // balance below could then come out positive.
        QCOMPARE(f.expense, max);
        QVERIFY(f.balance() < 0);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestLedgerMonth)

}  // namespace tst_ledger_month
#include "tst_ledger_month.moc"
