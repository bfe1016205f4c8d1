#include "core/db/frame_crc.h"
#include "support/test_main.h"

#include <QByteArray>
#include <QTest>

#include <zlib.h>

#include <random>

namespace tst_frame_crc {

namespace {

std::uint32_t zlibCrc(std::uint32_t seed, const char *data, qsizetype size) {
    return std::uint32_t(crc32(seed, reinterpret_cast<const Bytef *>(data), uInt(size)));
}

QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out) c = char(random() & 0xff);
    return out;
}

}  // namespace

class TestFrameCrc : public QObject {
    Q_OBJECT

  private slots:
    void matchesZlib_data();
    void matchesZlib();
    void continuesAcrossPieces();
    void everyFlippedBitChangesIt();
};

void TestFrameCrc::matchesZlib_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<quint32>("seed");
    // Around the sizes where folding starts (64) and where its 16-byte
    // blocks and 64-byte rounds end, at offsets that are not aligned, from
    // the seeds the boxes use (0 in a plain box, a key check value) and
    // the extremes.
    const qsizetype sizes[] = {0,  1,   3,   15,  16,  17,  63,  64,  65,   79,   80,
                               81, 127, 128, 129, 143, 191, 255, 466, 1000, 4096, 100'003};
    const quint32 seeds[] = {0u, 0x9a3c51e7u, 0xffffffffu};
    for (qsizetype size : sizes) {
        for (qsizetype offset : {0, 1, 7, 13}) {
            for (quint32 seed : seeds) {
                QTest::addRow("%lld bytes at +%lld from %08x", qlonglong(size), qlonglong(offset),
                              seed)
                    << size << offset << seed;
            }
        }
    }
}

void TestFrameCrc::matchesZlib() {
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, offset);
    QFETCH(quint32, seed);
    const QByteArray bytes = randomBytes(size + offset, unsigned(size * 31 + offset));
    const char *data = bytes.constData() + offset;
    QCOMPARE(FrameCrc::update(seed, data, size), zlibCrc(seed, data, size));
    QCOMPARE(FrameCrc::updateTable(seed, data, size), zlibCrc(seed, data, size));
}

void TestFrameCrc::continuesAcrossPieces() {
    // A frame's checksum is taken over its head and its body in one go, a
    // resumed scan's in pieces: both give zlib's value for the whole.
    const QByteArray bytes = randomBytes(5000, 7);
    const std::uint32_t whole = zlibCrc(0x1234u, bytes.constData(), bytes.size());
    for (qsizetype cut : {0, 4, 63, 64, 100, 2500, 4999, 5000}) {
        const std::uint32_t first = FrameCrc::update(0x1234u, bytes.constData(), cut);
        QCOMPARE(FrameCrc::update(first, bytes.constData() + cut, bytes.size() - cut), whole);
    }
}

void TestFrameCrc::everyFlippedBitChangesIt() {
    // A damaged frame fails its checksum whichever bit of it changed.
    QByteArray bytes = randomBytes(200, 11);
    const std::uint32_t good = FrameCrc::update(0, bytes.constData(), bytes.size());
    for (qsizetype bit = 0; bit < bytes.size() * 8; ++bit) {
        bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
        const std::uint32_t damaged = FrameCrc::update(0, bytes.constData(), bytes.size());
        QVERIFY2(damaged != good, qPrintable(QStringLiteral("bit %1").arg(bit)));
        QCOMPARE(damaged, zlibCrc(0, bytes.constData(), bytes.size()));
        bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
    }
}

KORVALT_TEST_APPLESS_MAIN(TestFrameCrc)

}  // namespace tst_frame_crc
#include "tst_frame_crc.moc"
