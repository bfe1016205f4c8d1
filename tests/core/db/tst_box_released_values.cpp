// A box that let go of its values reads them back from its data file: the
// same values, in the same order, through writes, removals, compactions and
// reopening; a value whose bytes changed on disk is refused, never handed out.
#include "core/db/box.h"
#include "core/db/box_cipher.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace tst_box_released_values {

namespace {

const QByteArray kKey(32, '\x42');

QString keyOf(int i) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

QByteArray valueOf(int i, int version = 0) {
    return QByteArray("{\"n\":") + QByteArray::number(i) + ",\"v\":" + QByteArray::number(version) +
           ",\"text\":\"" + QByteArray(40 + i % 50, 'a' + i % 26) + "\"}";
}

bool startsWithW(std::string_view value) {
    return value.starts_with('w');
}

std::unique_ptr<Box> openBox(const QTemporaryDir& dir, const BoxCipher *cipher,
                             Box::Mark mark = nullptr) {
    Box::Options o;
    o.cipher = cipher;
    o.mark = mark;
    return Box::open(dir.path(), QStringLiteral("col_tasks"), o);
}

// Everything the box lists, as a map that a held box must equal.
std::map<QString, QByteArray> contentsOf(const Box& box) {
    std::map<QString, QByteArray> out;
    QStringList order;
    box.forEach([&](const QString& key, const QByteArray& value) {
        out[key] = value;
        order.append(key);
    });
    [&] {
        QCOMPARE(order, box.keys());
        const std::vector<QByteArray> values = box.values();
        QCOMPARE(qsizetype(values.size()), order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            QCOMPARE(values[std::size_t(i)], out[order[i]]);
            QCOMPARE(box.get(order[i]), out[order[i]]);
        }
    }();
    return out;
}

}  // namespace

class TestBoxReleasedValues : public QObject {
    Q_OBJECT

  private slots:
    void releasedValuesReadBackAsTheyWere_data();
    void releasedValuesReadBackAsTheyWere();
    void aValueChangedOnDiskIsRefused();
    void markedValuesFollowEveryWrite();
};

void TestBoxReleasedValues::releasedValuesReadBackAsTheyWere_data() {
    QTest::addColumn<bool>("encrypted");
    // Let go of all at once, or of each as it was handed out.
    QTest::addColumn<bool>("oneByOne");
    QTest::newRow("encrypted") << true << false;
    QTest::newRow("plain") << false << false;
    QTest::newRow("encrypted, one by one") << true << true;
    QTest::newRow("plain, one by one") << false << true;
}

void TestBoxReleasedValues::releasedValuesReadBackAsTheyWere() {
    QFETCH(bool, encrypted);
    QFETCH(bool, oneByOne);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    const BoxCipher *c = encrypted ? &cipher : nullptr;
    std::map<QString, QByteArray> expected;
    {
        auto box = openBox(dir, c);
        for (int i = 0; i < 300; ++i) {
            box->put(keyOf(i * 7 % 300), valueOf(i));
            expected[keyOf(i * 7 % 300)] = valueOf(i);
        }
    }
    auto box = openBox(dir, c);
    QCOMPARE(contentsOf(*box), expected);

    // Given a box that let go of its values,
    if (oneByOne) {
        std::map<QString, QByteArray> handed;
        QStringList order;
        box->forEachReleasing([&](const QString& key, const QByteArray& value) {
            // One handed out before reads back while the rest are still held.
            if (!order.isEmpty()) QCOMPARE(box->get(order.first()), handed[order.first()]);
            handed[key] = value;
            order.append(key);
        });
        QCOMPARE(order, box->keys());
        QCOMPARE(handed, expected);
    } else {
        box->releaseValues();
    }
    QVERIFY(!box->holdsValues());
    QCOMPARE(contentsOf(*box), expected);

    // when values are replaced, added and removed, they read back as written;
    for (int i = 0; i < 40; ++i) {
        box->put(keyOf(i), valueOf(i, 1));
        expected[keyOf(i)] = valueOf(i, 1);
    }
    box->putAll({{keyOf(1000), valueOf(1000)}, {keyOf(1001), QByteArray("")}});
    expected[keyOf(1000)] = valueOf(1000);
    expected[keyOf(1001)] = QByteArray("");
    box->remove(keyOf(299));
    expected.erase(keyOf(299));
    QCOMPARE(contentsOf(*box), expected);
    QVERIFY(!box->get(keyOf(1001)).isNull());
    QVERIFY(box->get(keyOf(299)).isNull());

    // and when enough of them were replaced to compact the file, the frames
    // moved with it still read back.
    const std::int64_t sizeBefore = box->fileSize();
    for (int round = 2; round < 5; ++round) {
        for (int i = 0; i < 40; ++i) {
            box->put(keyOf(i), valueOf(i, round));
            expected[keyOf(i)] = valueOf(i, round);
        }
    }
    QVERIFY(box->deletedEntries() <= Box::kCompactDeletedMin);
    QVERIFY(box->fileSize() < sizeBefore);
    QCOMPARE(contentsOf(*box), expected);

    // What was written while released is on disk as any write is.
    box.reset();
    QCOMPARE(contentsOf(*openBox(dir, c)), expected);
}

void TestBoxReleasedValues::aValueChangedOnDiskIsRefused() {
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    auto box = openBox(dir, &cipher);
    box->put(keyOf(1), valueOf(1));
    const qsizetype firstFrameEnd = qsizetype(box->fileSize());
    box->put(keyOf(2), valueOf(2));
    box->releaseValues();

    // A byte inside the first value's frame changes under the running box.
    QFile file(dir.filePath(QStringLiteral("col_tasks.hive")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[firstFrameEnd - 20] = char(bytes[firstFrameEnd - 20] ^ 0x55);
    file.seek(0);
    file.write(bytes);
    file.close();

    QVERIFY_THROWS_EXCEPTION(BoxError, (void)box->get(keyOf(1)));
    // The other value is whole and still reads.
    QCOMPARE(box->get(keyOf(2)), valueOf(2));
}

void TestBoxReleasedValues::markedValuesFollowEveryWrite() {
    QTemporaryDir dir;
    {
        auto box = openBox(dir, nullptr, &startsWithW);
        box->put(keyOf(1), "waiting one");
        box->put(keyOf(2), "clean two");
        box->put(keyOf(3), "waiting three");
    }
    const auto marked = [](const Box& box) {
        QStringList keys;
        box.forEachMarked([&](const QString& key, const QByteArray&) { keys.append(key); });
        return keys;
    };
    // The marks are read from the file at opening,
    auto box = openBox(dir, nullptr, &startsWithW);
    QCOMPARE(marked(*box), (QStringList{keyOf(1), keyOf(3)}));
    box->releaseValues();
    // and follow each later write, released or not.
    box->put(keyOf(1), "clean now");
    box->put(keyOf(2), "waiting now");
    box->remove(keyOf(3));
    QCOMPARE(marked(*box), (QStringList{keyOf(2)}));
    QCOMPARE(box->get(keyOf(2)), QByteArray("waiting now"));
    // A box without a mark visits every value.
    box.reset();
    QCOMPARE(marked(*openBox(dir, nullptr)), (QStringList{keyOf(1), keyOf(2)}));
}

KORVALT_TEST_APPLESS_MAIN(TestBoxReleasedValues)

}  // namespace tst_box_released_values
#include "tst_box_released_values.moc"
