/*
 * Pins down the arithmetic and date rules for invoices and payments through data-driven slots: Qt
 * runs a slot once for each row of the function with the same name plus `_data`. The rows cover
 * which statuses count as open, when a late invoice is shown as overdue, which calendar day a due
 * time falls on, and how payments add up against a total. Invoices and payments are built in
 * memory and no store is involved. Only the time zone test touches process-wide state, and it puts
 * that back itself.
 */
#include "core/finance/money_rules.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QScopeGuard>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace tst_money_rules {

namespace {

// Adding any positive amount to this overflows qint64, so two such payments show whether a sum
// saturates.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The single item has quantity 1, so the invoice's total is exactly the given number. Without
// `due` the invoice has no due date at all.
Invoice invoiceOf(qint64 total, InvoiceStatus status, std::optional<QDateTime> due = {}) {
    Invoice i;
    i.uuid = uuidOf(1);
    i.items = {InvoiceItem{QStringLiteral("work"), 1, total}};
    i.status = status;
    i.dueDate = due;
    return i;
}

}  // namespace

class TestMoneyRules : public QObject {
    Q_OBJECT

  private slots:
    void openIsSentPartialOrOverdue_data() {
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<bool>("open");
        QTest::newRow("draft") << InvoiceStatus::draft << false;
        QTest::newRow("sent") << InvoiceStatus::sent << true;
        QTest::newRow("partial") << InvoiceStatus::partial << true;
        QTest::newRow("paid") << InvoiceStatus::paid << false;
        QTest::newRow("overdue") << InvoiceStatus::overdue << true;
        QTest::newRow("voided") << InvoiceStatus::voided << false;
    }
    void openIsSentPartialOrOverdue() {
        QFETCH(InvoiceStatus, status);
        QFETCH(bool, open);
        QCOMPARE(MoneyRules::isOpen(status), open);
    }

    void anEmptyTextIsNoValue_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("none") << std::optional<QString>() << false;
        // An optional that is set but holds an empty text, which has to be treated like the unset
        // one above.
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("set") << std::optional<QString>(uuidOf(9)) << true;
    }
    void anEmptyTextIsNoValue() {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, value);
        QCOMPARE(MoneyRules::hasValue(text), value);
        // A payment is a transfer exactly when its group has a value, so the same rows serve both
        // checks.
        PaymentRecord p;
        p.transferGroupUuid = text;
        QCOMPARE(MoneyRules::isTransfer(p), value);
    }

    void effectiveStatusShowsLatenessFromTodaysMidnight_data() {
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<int>("dueSecsFromMidnight");
        QTest::addColumn<InvoiceStatus>("shown");
        // The limit is strict: due at -1 second is late, while due at midnight itself (0) still
        // belongs to today and is not.
        QTest::newRow("sent, due a second before")
            << InvoiceStatus::sent << -1 << InvoiceStatus::overdue;
        QTest::newRow("sent, due at midnight") << InvoiceStatus::sent << 0 << InvoiceStatus::sent;
        QTest::newRow("partial, due yesterday")
            << InvoiceStatus::partial << -86400 << InvoiceStatus::overdue;
        // A stored overdue stands even when the due time is still ahead; the date can only add
        // lateness, not take it back.
        QTest::newRow("overdue stored, due later")
            << InvoiceStatus::overdue << 3600 << InvoiceStatus::overdue;
        // Being late changes only sent and partial. Paid, draft and voided keep their own status
        // however old the due date is.
        QTest::newRow("paid, due yesterday")
            << InvoiceStatus::paid << -86400 << InvoiceStatus::paid;
        QTest::newRow("draft, due yesterday")
            << InvoiceStatus::draft << -86400 << InvoiceStatus::draft;
        QTest::newRow("voided, due yesterday")
            << InvoiceStatus::voided << -86400 << InvoiceStatus::voided;
    }
    void effectiveStatusShowsLatenessFromTodaysMidnight() {
        QFETCH(InvoiceStatus, status);
        QFETCH(int, dueSecsFromMidnight);
        QFETCH(InvoiceStatus, shown);
        const QDateTime midnight = QDate(2026, 3, 11).startOfDay();
        const Invoice invoice = invoiceOf(100, status, midnight.addSecs(dueSecsFromMidnight));
        QCOMPARE(MoneyRules::effectiveStatus(invoice, midnight), shown);
        // Without a due date nothing can become late, so the stored status comes back for each
        // row.
        QCOMPARE(MoneyRules::effectiveStatus(invoiceOf(100, status), midnight), status);
    }

    void theDueDayIsTheLocalDay_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day");
        // Tehran is 3:30 ahead of UTC, so 21:00Z is 00:30 on the 11th. In the next row 20:29:59Z
        // is 23:59:59, still the 10th.
        QTest::newRow("Tehran, after local midnight")
            << QByteArray("Asia/Tehran") << "2026-03-10T21:00:00Z" << QDate(2026, 3, 11);
        QTest::newRow("Tehran, before local midnight")
            << QByteArray("Asia/Tehran") << "2026-03-10T20:29:59Z" << QDate(2026, 3, 10);
        // New York is on summer time by then, four hours behind UTC: 02:00Z on the 11th is 22:00
        // on the 10th.
        QTest::newRow("New York, evening before")
            << QByteArray("America/New_York") << "2026-03-11T02:00:00Z" << QDate(2026, 3, 10);
    }
    void theDueDayIsTheLocalDay() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        const QByteArray oldTz = qgetenv("TZ");
        // Runs on every way out, including the early return of a failed check, so the zone does
        // not leak into later rows. A null value means TZ was unset, which differs from set but
        // empty.
        const auto restore = qScopeGuard([&oldTz] {
            if (oldTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldTz);
            tzset();
        });
        qputenv("TZ", zone);
        // The C library may keep the zone it read earlier; this makes it read TZ again before any
        // local time is computed.
        tzset();
        // The trailing Z makes this a UTC time, so its own date can differ from the local day the
        // rule must return.
        const QDateTime due = QDateTime::fromString(stored, Qt::ISODate);
        QCOMPARE(MoneyRules::dueDay(due), day);
        const Invoice invoice = invoiceOf(100, InvoiceStatus::sent, due);
        // Lateness counts whole calendar days from the local due day, whatever the time of day:
        // the third day after it gives 3.
        QCOMPARE(MoneyRules::daysLate(invoice, day.addDays(3)), qint64(3));
    }

    void receivedAndRemaining_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<qint64>>("payments");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<qint64>("clamped");
        QTest::newRow("nothing paid")
            << qint64(1000) << QList<qint64>{} << qint64(0) << qint64(1000) << qint64(1000);
        // 1500 - 300 = 1200 received, which leaves 1000 - 1200 = -200. The plain figure may go
        // negative to show the overpayment, the clamped one stops at 0.
        QTest::newRow("a transfer out counts") << qint64(1000) << QList<qint64>{1500, -300}
                                               << qint64(1200) << qint64(-200) << qint64(0);
        // kMax + kMax stays at kMax instead of wrapping, and 10 - kMax still fits into qint64, so
        // the remaining sum is exact.
        QTest::newRow("sums saturate")
            << qint64(10) << QList<qint64>{kMax, kMax} << kMax << qint64(10) - kMax << qint64(0);
    }
    void receivedAndRemaining() {
        QFETCH(qint64, total);
        QFETCH(QList<qint64>, payments);
        QFETCH(qint64, received);
        QFETCH(qint64, remaining);
        QFETCH(qint64, clamped);
        const Invoice invoice = invoiceOf(total, InvoiceStatus::sent);
        std::vector<PaymentRecord> list;
        for (int i = 0; i < payments.size(); ++i) {
            PaymentRecord p;
            p.uuid = uuidOf(100 + i);
            p.amount = payments[i];
            p.invoiceUuid = invoice.uuid;
            list.push_back(p);
        }
        // Another invoice's payment plays no part.
        PaymentRecord other;
        other.amount = 5;
        other.invoiceUuid = uuidOf(2);
        list.push_back(other);
        QCOMPARE(MoneyRules::received(invoice.uuid, list), received);
        // Takes the received sum as an argument, so these two checks work on the row's figure and
        // need no payment list.
        QCOMPARE(MoneyRules::remaining(invoice, received), remaining);
        QCOMPARE(MoneyRules::remainingClamped(invoice, received), clamped);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestMoneyRules)

}  // namespace tst_money_rules
#include "tst_money_rules.moc"
