// The box's key index against an ordered map doing the same steps: every
// key found, every listing in ascending UTF-16 order, whatever order the
// keys came in and whatever was replaced or removed between listings.
#include "core/db/key_index.h"
#include "support/test_main.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <map>
#include <random>

namespace tst_key_index {

namespace {

// One step: put (key, value), remove key, or list and compare.
struct Step {
    enum Kind { Put, Remove, Check } kind;
    QString key;
    int value = 0;
};
using Steps = QList<Step>;

QString uuidKey(int n) {
    return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0'));
}

Steps puts(const QList<int>& order, int valueBase = 0) {
    Steps steps;
    for (int n : order) steps.append({Step::Put, uuidKey(n), valueBase + n});
    steps.append({Step::Check, {}, 0});
    return steps;
}

QList<int> ascending(int count) {
    QList<int> out;
    for (int n = 0; n < count; ++n) out.append(n);
    return out;
}

QList<int> shuffled(int count, unsigned seed) {
    QList<int> out = ascending(count);
    std::mt19937 random(seed);
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

// Checks index against model: size, each key's value, the ordered listing,
// and that a key the model lacks is not found.
void compare(const KeyIndex<int>& index, const std::map<QString, int>& model) {
    QCOMPARE(index.size(), model.size());
    QStringList listed;
    QList<int> values;
    index.forEach([&](const QString& key, const int& value) {
        listed.append(key);
        values.append(value);
    });
    QStringList expected;
    QList<int> expectedValues;
    for (const auto& [key, value] : model) {
        expected.append(key);
        expectedValues.append(value);
        const int *found = index.find(key);
        QVERIFY2(found, qPrintable(key));
        QCOMPARE(*found, value);
    }
    QCOMPARE(listed, expected);
    QCOMPARE(values, expectedValues);
    QVERIFY(!index.find(QStringLiteral("not-a-key")));
}

}  // namespace

}  // namespace tst_key_index
Q_DECLARE_METATYPE(tst_key_index::Steps)
namespace tst_key_index {

class TestKeyIndex : public QObject {
    Q_OBJECT

  private slots:
    void agreesWithAnOrderedMap_data();
    void agreesWithAnOrderedMap();
    void valuesChangeInPlaceDuringAVisit();
};

void TestKeyIndex::agreesWithAnOrderedMap_data() {
    QTest::addColumn<Steps>("steps");
    QTest::newRow("empty") << Steps{{Step::Check, {}, 0}};
    QTest::newRow("ascending, as a compacted file") << puts(ascending(500));
    QList<int> descending = ascending(500);
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("descending") << puts(descending);
    QTest::newRow("shuffled, as a first sync's pages") << puts(shuffled(3000, 1));
    {
        // In order, then one key out of order, then in order again.
        QList<int> order = ascending(200);
        order.move(50, 199);
        QTest::newRow("one key late") << puts(order);
    }
    {
        // Keys in order with lookups between them: each lookup finds the
        // keys added in order since the one before, the table grown past
        // them where they fill it.
        Steps steps;
        for (int n = 0; n < 600; ++n) {
            steps.append({Step::Put, uuidKey(n), n});
            if (n % 97 == 0 || n == 31) steps.append({Step::Check, {}, 0});
        }
        steps.append({Step::Put, uuidKey(598), 5980});
        steps.append({Step::Remove, uuidKey(0), 0});
        steps.append({Step::Put, uuidKey(700), 700});
        QTest::newRow("in order, looked up between") << steps;
    }
    {
        // Every key stored twice, the second time out of order: replacements.
        Steps steps = puts(ascending(300));
        steps += puts(shuffled(300, 2), 1000);
        QTest::newRow("replaced out of order") << steps;
    }
    {
        // Removing keys that came in order, out of order, and missing ones.
        Steps steps = puts(shuffled(400, 3));
        for (int n : shuffled(400, 4).mid(0, 150)) steps.append({Step::Remove, uuidKey(n), 0});
        steps.append({Step::Remove, uuidKey(9999), 0});
        steps.append({Step::Check, {}, 0});
        steps += puts({5, 7, 9, 1000, 401});
        QTest::newRow("removals between puts") << steps;
    }
    {
        // Removals while keys still wait to be sorted in.
        Steps steps = puts(ascending(100));
        steps.removeLast();
        for (int n : {300, 150, 120, 250}) steps.append({Step::Put, uuidKey(n), n});
        for (int n : {150, 3, 99, 300}) steps.append({Step::Remove, uuidKey(n), 0});
        steps.append({Step::Put, uuidKey(3), 33});
        steps.append({Step::Check, {}, 0});
        QTest::newRow("removals of unsorted keys") << steps;
    }
    {
        Steps steps;
        for (int n : shuffled(64, 5)) steps.append({Step::Put, uuidKey(n), n});
        for (int n : ascending(64)) steps.append({Step::Remove, uuidKey(n), 0});
        steps.append({Step::Check, {}, 0});
        steps += puts({10, 2});
        QTest::newRow("emptied and refilled") << steps;
    }
    {
        // Keys that differ only in their last digits, and keys that are
        // the start of others.
        Steps steps;
        for (int n : shuffled(500, 7)) {
            const QString key =
                QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
            steps.append({Step::Put, n % 50 == 0 ? key.left(n % 37) : key, n});
        }
        steps.append({Step::Check, {}, 0});
        QTest::newRow("long shared prefixes") << steps;
    }
    {
        // UTF-16 order is not code point order: a surrogate pair sorts
        // before U+FF21, and an accented letter after every ASCII one.
        Steps steps;
        const QStringList keys = {
            QStringLiteral("\uFF21"), QStringLiteral("\U0001F600"), QStringLiteral("z"),
            QStringLiteral("\u00e9"), QStringLiteral("a"),          QStringLiteral("A"),
            QStringLiteral(""),       QStringLiteral("ab"),         QStringLiteral("\u0634")};
        int value = 0;
        for (const QString& key : keys) steps.append({Step::Put, key, ++value});
        steps.append({Step::Check, {}, 0});
        steps.append({Step::Remove, QStringLiteral("\U0001F600"), 0});
        steps.append({Step::Check, {}, 0});
        QTest::newRow("keys beyond ASCII") << steps;
    }
    {
        // Enough keys that the table grows many times while lookups go on.
        Steps steps;
        for (int n : shuffled(20000, 6)) {
            steps.append({Step::Put, uuidKey(n), n});
            if (n % 7 == 0) steps.append({Step::Remove, uuidKey(n / 2), 0});
        }
        steps.append({Step::Check, {}, 0});
        QTest::newRow("growing with removals") << steps;
    }
}

void TestKeyIndex::agreesWithAnOrderedMap() {
    QFETCH(Steps, steps);
    KeyIndex<int> index;
    std::map<QString, int> model;
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Put: {
                const auto [value, added] = index.tryEmplace(step.key);
                QCOMPARE(added, model.count(step.key) == 0);
                *value = step.value;
                model[step.key] = step.value;
                break;
            }
            case Step::Remove:
                QCOMPARE(index.erase(step.key), model.erase(step.key) == 1);
                QVERIFY(!index.find(step.key));
                break;
            case Step::Check:
                compare(index, model);
                if (QTest::currentTestFailed()) return;
                break;
        }
    }
    compare(index, model);
}

void TestKeyIndex::valuesChangeInPlaceDuringAVisit() {
    KeyIndex<int> index;
    for (int n : shuffled(100, 8)) *index.tryEmplace(uuidKey(n)).first = n;
    index.forEach([](const QString&, int& value) { value *= 2; });
    index.forEachUnordered([](const QString&, int& value) { value += 1; });
    for (int n = 0; n < 100; ++n) QCOMPARE(*index.find(uuidKey(n)), 2 * n + 1);
    index.clear();
    QCOMPARE(index.size(), std::size_t(0));
    QVERIFY(!index.find(uuidKey(1)));
    *index.tryEmplace(uuidKey(1)).first = 5;
    QCOMPARE(*index.find(uuidKey(1)), 5);
}

KORVALT_TEST_APPLESS_MAIN(TestKeyIndex)

}  // namespace tst_key_index
#include "tst_key_index.moc"
