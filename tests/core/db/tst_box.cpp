/*
 * Exercises a box through the bytes it leaves on disk: a test writes records, closes the box,
 * where needed cuts or alters the file, then opens it again and compares keys, values, file
 * content and copies kept beside it. Closing comes first because an open box holds a lock that
 * makes a second opening throw. Expected outcomes differ by cause: a file wholly under another key
 * is moved aside, damage is copied before bad frames are cut, a crash-torn tail is cut without a
 * copy, and a frame that cannot be decoded stays until a rewrite. The damage tests share one
 * 300-frame encrypted file built by framedFile().
 */
#include "core/db/box.h"
#include "core/db/box_cipher.h"
#include "support/box_frames.h"
#include "support/store_fixture.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace tst_box {

namespace {

// Both keys have the 32 bytes BoxCipher takes; 31 are refused in cipherRejectsWrongKeyLength. The
// second key stands for a box written elsewhere, whose frames must not read under the first.
const QByteArray kKey(32, '\x42');
const QByteArray kOtherKey(32, '\x17');
// 36 ASCII characters, so the key also fills 36 bytes in UTF-8. The offsets in
// framesHaveTheDocumentedLayout are derived from that.
const QString kUuid = QStringLiteral("0b7c2f0e-5a9e-4f4e-9a43-1d2c3b4a5f60");

QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncates before writing, because tests write back content shorter than what the file held, and
// an old tail left in place would be read as more of the box.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A null cipher opens a plain box. Options carries only a pointer, so tests declare the cipher
// ahead of the box, which makes it outlive the box when the scope ends.
std::unique_ptr<Box> openBox(const QTemporaryDir& dir, const BoxCipher *cipher,
                             const QString& name = QStringLiteral("col_tasks")) {
    Box::Options o;
    o.cipher = cipher;
    return Box::open(dir.path(), name, o);
}

// Reads four bytes as a little-endian number, the order a frame uses for its length and checksum:
// 5e 00 00 00 gives 94. The quint8 casts matter where char is signed, since a byte of 0x80 or more
// would otherwise spread its sign bit over the higher bytes. The caller must make sure that at + 3
// is inside the array.
quint32 u32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

}  // namespace

// QTest runs the private slots in this order and calls a slot's _data partner first to fill its
// table. No test depends on one before it, since each works in temporary directories of its own;
// the one thing they share is the constant framedFile().
class TestBox : public QObject {
    Q_OBJECT

  private slots:
    void valuesSurviveReopening_data();
    void valuesSurviveReopening();
    void framesHaveTheDocumentedLayout();
    void plainFrameIsByteExact();
    void keysListInUtf16Order();
    void tornTailIsDroppedAndTruncated();
    void foreignKeyMovesTheFileAside_data();
    void foreignKeyMovesTheFileAside();
    void damagedFirstFrameIsCut();
    void damagedBoxIsKeptBeforeAnyCut_data();
    void damagedBoxIsKeptBeforeAnyCut();
    void damagedEncryptedBoxOpenedAsPlainIsNoPlainBox();
    void boxesOpenedThroughOneBufferReadOnlyTheirOwnFile_data();
    void boxesOpenedThroughOneBufferReadOnlyTheirOwnFile();
    void everyCutOfTheLastWriteIsCutSilently();
    void writesKilledMidwayAreCutSilently();
    void undecodableFrameIsSkipped_data();
    void undecodableFrameIsSkipped();
    void rewritesKeepSkippedFramesAside_data();
    void rewritesKeepSkippedFramesAside();
    void secondOpenIsRefusedAndTouchesNothing();
    void leftoverCompactionFiles();
    void compactionThreshold_data();
    void compactionThreshold();
    void compactionKeepsLiveFramesInFileOrder();
    void overlongKeyIsRefusedBeforeWriting();
    void failedWriteLeavesIndexAndFileAsBefore();
    void cipherRejectsWrongKeyLength();
    void keysWrittenInAnyOrderOpenInKeyOrder_data();
    void keysWrittenInAnyOrderOpenInKeyOrder();
};

void TestBox::valuesSurviveReopening_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << false;
    QTest::newRow("encrypted") << true;
}

// Mixes puts, a replacement, a removal and an empty value, then checks that reading the file back
// gives the state the open box had. The removed key has to come back as a null array, which
// QByteArray keeps distinct from an empty one.
void TestBox::valuesSurviveReopening() {
    QFETCH(bool, encrypted);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    {
        auto box = openBox(dir, encrypted ? &cipher : nullptr);
        box->put(QStringLiteral("a"), "first");
        box->put(QStringLiteral("b"), QStringLiteral("دوم").toUtf8());
        box->put(QStringLiteral("a"), "replaced");
        box->remove(QStringLiteral("missing"));  // writes nothing
        box->put(QStringLiteral("c"), "");
        box->remove(QStringLiteral("c"));
        QCOMPARE(box->get(QStringLiteral("a")), QByteArray("replaced"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("col_tasks.lock"))));
    }
    // The inner scope has closed the box, so the lock file must be gone by now; without that the
    // next opening would be refused.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("col_tasks.lock"))));
    auto box = openBox(dir, encrypted ? &cipher : nullptr);
    QCOMPARE(box->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(box->get(QStringLiteral("a")), QByteArray("replaced"));
    QCOMPARE(QString::fromUtf8(box->get(QStringLiteral("b"))), QStringLiteral("دوم"));
    QVERIFY(box->get(QStringLiteral("c")).isNull());
    // one replacement of "a", one removal of "c"
    QCOMPARE(box->deletedEntries(), 2);
    // The key "a" was last written as "replaced", so that text would show up in the file if values
    // were stored unencrypted.
    if (encrypted)
        QVERIFY(!readFile(dir.filePath(QStringLiteral("col_tasks.hive"))).contains("replaced"));
}

// Writes one value frame and one removal frame under a 36-byte key, then takes the file apart by
// offset. A change to the frame format breaks this test even if the box can still read back what
// it writes itself.
void TestBox::framesHaveTheDocumentedLayout() {
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    const QByteArray value(20, 'x');  // encoded: 25 bytes -> 32 bytes of ciphertext
    {
        auto box = openBox(dir, &cipher);
        box->put(kUuid, value);
        box->remove(kUuid);
    }
    const QByteArray file = readFile(dir.filePath(QStringLiteral("col_tasks.hive")));
    // 62 is the part that does not depend on the value: 4 bytes length, 1 key type, 1 key length,
    // 36 key, 16 IV and 4 checksum. With 32 bytes of ciphertext the frame has 94.
    const quint32 valueFrame = 62 + 32;
    // A removal is a frame without a value part: 4 + 1 + 1 + 36 + 4 = 46 bytes. The file therefore
    // has 94 + 46 = 140 bytes, and the second length field sits at offset 94.
    QCOMPARE(qsizetype(file.size()), qsizetype(valueFrame + 46));
    QCOMPARE(u32(file, 0), valueFrame);
    QCOMPARE(quint8(file[4]), quint8(1));
    QCOMPARE(quint8(file[5]), quint8(36));
    QCOMPARE(file.mid(6, 36), kUuid.toUtf8());
    QCOMPARE(u32(file, valueFrame), quint32(46));

    // The checksum is zlib's CRC-32 continued from the key check value.
    const QByteArray digest = QCryptographicHash::hash(kKey, QCryptographicHash::Sha256);
    const auto kcv = crc32(0, reinterpret_cast<const Bytef *>(digest.constData()), 32);
    QCOMPARE(cipher.keyCheckValue(), quint32(kcv));
    // The sum covers the frame from its length field up to the checksum itself, here 90 of 94
    // bytes. Because it continues from a value derived from the key, a frame written under another
    // key fails its checksum before anything is decrypted.
    const auto expected =
        crc32(kcv, reinterpret_cast<const Bytef *>(file.constData()), valueFrame - 4);
    QCOMPARE(u32(file, valueFrame - 4), quint32(expected));

    // The value decrypts to type 4, length, bytes.
    const QByteArray plain = cipher.decrypt(file.constData() + 42, 16 + 32);
    // The value part starts at 42, after 4 + 1 + 1 + 36 bytes, and spans 16 bytes of IV and 32 of
    // ciphertext. 0x14 is the value's length, 20, in little-endian order. The explicit size 5 is
    // needed because the zero bytes would otherwise end the literal early.
    QCOMPARE(plain, QByteArray("\x04\x14\x00\x00\x00", 5) + value);
}

void TestBox::plainFrameIsByteExact() {
    QTemporaryDir dir;
    {
        auto box = openBox(dir, nullptr);
        box->put(QStringLiteral("k"), "v");
    }
    // The parts in order are length, key type, key length, key "k", value type, value length and
    // value "v". 0x11 is 17: 13 bytes here plus the 4 of the checksum, which the length counts as
    // well.
    QByteArray frame = QByteArray::fromHex(
        "11000000"
        "01"
        "01"
        "6b"
        "04"
        "01000000"
        "76");
    // A plain box starts its checksum from 0, where an encrypted one starts from the key check
    // value. The four appends put it in little-endian order.
    const auto sum = crc32(0, reinterpret_cast<const Bytef *>(frame.constData()), frame.size());
    frame.append(char(sum & 0xff))
        .append(char((sum >> 8) & 0xff))
        .append(char((sum >> 16) & 0xff))
        .append(char((sum >> 24) & 0xff));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("col_tasks.hive"))).toHex(), frame.toHex());
}

// The expected order is that of UTF-16 code units. U+1F600 is a higher code point than U+FF21, so
// sorting by code point or by UTF-8 bytes would swap the last two keys; as UTF-16 it begins with
// 0xD83D, which is below 0xFF21.
void TestBox::keysListInUtf16Order() {
    QTemporaryDir dir;
    auto box = openBox(dir, nullptr);
    // UTF-16 order: a surrogate pair (0xD83D...) sorts before U+FF21.
    for (const QString& k : {QStringLiteral("b"), QStringLiteral("\U0001F600"),
                             QStringLiteral("\uFF21"), QStringLiteral("B"), QStringLiteral("a")}) {
        box->put(k, "1");
    }
    QCOMPARE(box->keys(),
             (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"),
                          QStringLiteral("\U0001F600"), QStringLiteral("\uFF21")}));
}

// Cuts into the third of three frames and expects the box to fall back to the end of the second,
// both in its keys and in the size of its file.
void TestBox::tornTailIsDroppedAndTruncated() {
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    qint64 twoFrames = 0;
    {
        auto box = openBox(dir, &cipher);
        box->put(QStringLiteral("one"), "1");
        box->put(QStringLiteral("two"), "2");
        // Taken between the writes, this is the offset where the third frame starts and so the
        // size the file must shrink to.
        twoFrames = box->fileSize();
        box->put(QStringLiteral("three"), "3");
    }
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    QByteArray bytes = readFile(path);
    // Takes the 4 checksum bytes and the last byte of ciphertext, so the frame's length field
    // points past the end of the file.
    bytes.chop(5);
    writeFile(path, bytes);

    auto box = openBox(dir, &cipher);
    QCOMPARE(box->keys(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    QCOMPARE(QFileInfo(path).size(), twoFrames);
    // Later frames are appended where the damage began.
    box->put(QStringLiteral("four"), "4");
    // Closes the box to release its lock. The third key is found on reopening only if the torn
    // bytes were gone before "four" was appended.
    box.reset();
    QCOMPARE(openBox(dir, &cipher)->keys().size(), 3);
}

// The mask keeps the owner, group and other digits of Qt's permission flags and drops the user
// digit, 0x0700. A file with mode 0600 gives 0x6000 and passes; one with mode 0644 gives 0x6044
// and fails.
bool ownerOnly(const QString& path) {
    // Owner read and write, nothing for group or others (the user bits mirror the owner's).
    return (QFileInfo(path).permissions() & 0x7077) == (QFile::ReadOwner | QFile::WriteOwner);
}

QStringList asideFiles(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("col_tasks.hive.unreadable-*")}, QDir::Files);
}

void TestBox::foreignKeyMovesTheFileAside_data() {
    QTest::addColumn<bool>("openEncrypted");
    QTest::newRow("opened under another key") << true;
    QTest::newRow("opened as plain") << false;
}

// When nothing in a whole file belongs to the key it is opened with, the box must not cut it: the
// file is renamed with its bytes unchanged and an empty box takes its place. Opening as plain sets
// no encryptedProbe here, so it takes the same path instead of throwing.
void TestBox::foreignKeyMovesTheFileAside() {
    QFETCH(bool, openEncrypted);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    BoxCipher other(kOtherKey);
    {
        auto box = openBox(dir, &cipher);
        box->put(QStringLiteral("a"), "secret");
        box->put(QStringLiteral("b"), "more");
    }
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    const QByteArray before = readFile(path);

    auto box = openBox(dir, openEncrypted ? &other : nullptr);
    QCOMPARE(box->size(), 0);
    QCOMPARE(QFileInfo(path).size(), 0);
    const QStringList aside = asideFiles(dir);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(dir.filePath(aside[0]), box->movedAsidePath());
    QVERIFY(QRegularExpression(QStringLiteral("^col_tasks\\.hive\\.unreadable-\\d{8}T\\d{6}Z$"))
                .match(aside[0])
                .hasMatch());
    QCOMPARE(readFile(dir.filePath(aside[0])), before);
    QVERIFY(ownerOnly(dir.filePath(aside[0])));

    // The new box works, and the old key still opens the kept file.
    box->put(QStringLiteral("c"), "new");
    box.reset();
    QCOMPARE(openBox(dir, openEncrypted ? &other : nullptr)->keys(),
             QStringList{QStringLiteral("c")});
    // QFile::rename does not overwrite an existing file, so the new box's file has to go before
    // the kept one can take its name back.
    QFile::remove(path);
    QFile::rename(dir.filePath(aside[0]), path);
    QCOMPARE(openBox(dir, &cipher)->keys(),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void TestBox::damagedFirstFrameIsCut() {
    // A first frame that was never written whole is a torn tail, not a foreign key.
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    // The box is a temporary that is destroyed at the end of this statement, so the file is closed
    // and unlocked before its bytes are read.
    openBox(dir, &cipher)->put(QStringLiteral("a"), "1");
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    QByteArray bytes = readFile(path);
    bytes.chop(1);
    writeFile(path, bytes);
    QCOMPARE(openBox(dir, &cipher)->size(), 0);
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(asideFiles(dir).isEmpty());
}

namespace {

// Frame numbers run from 0 to 299 in the tables below; starts has one entry more.
constexpr int kFrames = 300;

// Padding to three digits makes key order equal to number order up to 999: r009 comes before r010.
// The expected key lists rely on this, as they are built by counting and not by sorting.
QString keyOf(int i) {
    return QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The value follows from the number alone, so a test can compute what a key must hold. Lengths
// vary between 0 and 199: 0 gives an empty value, 1 gives 37 bytes and 6 gives 222 % 200 = 22.
QByteArray valueOf(int i) {
    return QByteArray((i * 37) % 200, char('a' + i % 26));
}

// A box of a few hundred frames of different lengths, as its file holds them.
struct FramedFile {
    QByteArray bytes;
    QList<qsizetype> starts;  // of each frame, then the end of the file

    [[nodiscard]] qsizetype start(int frame) const { return starts[frame]; }
    // The closing entry of starts, the size of the file, lets this work for the last frame too.
    [[nodiscard]] qsizetype length(int frame) const { return starts[frame + 1] - starts[frame]; }
    // The file without the given frames.
    [[nodiscard]] QByteArray without(const QList<int>& frames) const {
        // Frames keep their order and their exact bytes, which is what the box's own file must
        // look like once it has cut the given ones out.
        QByteArray out;
        for (int i = 0; i < kFrames; ++i)
            if (!frames.contains(i)) out.append(bytes.mid(start(i), length(i)));
        return out;
    }
    [[nodiscard]] static QStringList keysWithout(const QList<int>& frames) {
        QStringList out;
        for (int i = 0; i < kFrames; ++i)
            if (!frames.contains(i)) out.append(keyOf(i));
        return out;
    }
    // Bits count from the lowest bit of the little-endian length field. Bit 30 is bit 6 of byte 3,
    // so flipping it adds 2^30 to a small length and points far beyond the file.
    [[nodiscard]] QByteArray withLengthBitFlipped(int frame, int bit) const {
        QByteArray out = bytes;
        out[start(frame) + bit / 8] = char(quint8(out[start(frame) + bit / 8]) ^ (1u << (bit % 8)));
        return out;
    }
    // The insertion goes exactly between two frames, so both neighbours stay whole and just the
    // extra bytes are out of place.
    [[nodiscard]] QByteArray inserted(int beforeFrame, const QByteArray& extra) const {
        QByteArray out = bytes;
        return out.insert(start(beforeFrame), extra);
    }
};

// Built once, at the first call. Each encryption takes a fresh IV, so a second build would give
// other bytes of the same lengths; tests that compare bytes need this one copy. No key is written
// twice, hence nothing is deleted, no compaction moves a frame, and the recorded starts hold.
const FramedFile& framedFile() {
    static const FramedFile file = [] {
        FramedFile f;
        QTemporaryDir dir;
        BoxCipher cipher(kKey);
        auto box = openBox(dir, &cipher);
        f.starts.append(0);
        for (int i = 0; i < kFrames; ++i) {
            box->put(keyOf(i), valueOf(i));
            f.starts.append(box->fileSize());
        }
        f.bytes = readFile(dir.filePath(QStringLiteral("col_tasks.hive")));
        return f;
    }();
    return file;
}

// One whole frame written under another key.
QByteArray foreignFrame() {
    QTemporaryDir dir;
    // The framed file has a key r150 as well, so a reader that let this frame in would list no
    // additional key. The tests notice it by comparing the file's bytes and the copy.
    BoxCipher other(kOtherKey);
    openBox(dir, &other)->put(QStringLiteral("r150"), "from another computer");
    return readFile(dir.filePath(QStringLiteral("col_tasks.hive")));
}

QStringList damagedFiles(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("col_tasks.hive.damaged-*")}, QDir::Files);
}

}  // namespace

// Each row gives the damaged file, the keys that must still load, the bytes the file must have
// after opening, and whether a copy of the damaged file must be kept.
void TestBox::damagedBoxIsKeptBeforeAnyCut_data() {
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QStringList>("loads");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<bool>("copied");
    const FramedFile& f = framedFile();
    const int middle = kFrames / 2;
    const int last = kFrames - 1;
    const QByteArray whole = f.bytes;

    // With a wrong length the reader cannot tell from the frame itself where the next one starts,
    // yet the frames behind it must still load. In the last frame a raised length looks much like
    // a torn write: frame 299 has 110 bytes, and bit 7 makes that 238, past the end of the file. A
    // copy is expected there too.
    for (int frame : {0, middle, last}) {
        for (int bit = 0; bit < 32; ++bit) {
            QTest::addRow("frame %d, length bit %d", frame, bit)
                << f.withLengthBitFlipped(frame, bit) << FramedFile::keysWithout({frame})
                << f.without({frame}) << true;
        }
    }
    QByteArray valueBit = whole;
    // With a 4-byte key the value part starts at offset 10 and its IV runs to 25, so offset 20
    // changes the IV. The length stays right and the checksum no longer matches.
    valueBit[f.start(0) + 20] = char(valueBit[f.start(0) + 20] ^ 0x10);
    QTest::newRow("first frame, a bit of its value")
        << valueBit << FramedFile::keysWithout({0}) << f.without({0}) << true;
    // The first frame fails under this key but the rest reads, so the file counts as damaged and
    // stays in place. It is not moved aside as a foreign file would be.
    QTest::newRow("a frame under another key first")
        << f.inserted(0, foreignFrame()) << FramedFile::keysWithout({}) << whole << true;
    QTest::newRow("a frame under another key in the middle")
        << f.inserted(middle, foreignFrame()) << FramedFile::keysWithout({}) << whole << true;

    QByteArray zeroedRun = whole;
    // Zeroes frame 100 from its value on, frames 101 and 102 whole, and the length and key type of
    // frame 103. That costs four frames, and reading has to pick up again at frame 104.
    zeroedRun.replace(f.start(100) + 10, f.start(103) + 5 - (f.start(100) + 10),
                      QByteArray(f.start(103) + 5 - (f.start(100) + 10), '\0'));
    QTest::newRow("zeroed bytes across frames in the middle")
        << zeroedRun << FramedFile::keysWithout({100, 101, 102, 103})
        << f.without({100, 101, 102, 103}) << true;
    // The zeros read as a frame length of 0, which no write produces, so this tail is treated as
    // damage and copied, although the same records load as from the whole file.
    QTest::newRow("zero-filled tail")
        << whole + QByteArray(4096, '\0') << FramedFile::keysWithout({}) << whole << true;
    // The fixed seed makes the junk the same in each run, so that a failure can be repeated.
    std::mt19937 random(42);
    QByteArray junk(1000, Qt::Uninitialized);
    for (char& c : junk) c = char(random() & 0xff);
    QTest::newRow("junk tail") << whole + junk << FramedFile::keysWithout({}) << whole << true;
    // No frame in it reads: the box starts empty, the file is kept whole.
    QTest::newRow("every byte zeroed")
        << QByteArray(whole.size(), '\0') << QStringList() << QByteArray() << true;

    // What a write cut off by a crash leaves is cut as it always was, with no copy.
    for (qsizetype left :
         {f.length(last) - 1, f.length(last) / 2, qsizetype(6), qsizetype(5), qsizetype(3)}) {
        // The short remains stop inside the header: 6 bytes end after the key length, 5 before it,
        // and 3 break off within the length field. Half of frame 299 is 55 of its 110 bytes.
        QTest::addRow("torn last frame, %lld of %lld bytes", qlonglong(left),
                      qlonglong(f.length(last)))
            << whole.left(f.start(last) + left) << FramedFile::keysWithout({last})
            << f.without({last}) << false;
    }
}

// Checks opening, the repaired file, the kept copy and a further opening in turn. The copy must
// hold the damaged bytes exactly, since the frames cut from the box's file survive nowhere else.
void TestBox::damagedBoxIsKeptBeforeAnyCut() {
    QFETCH(QByteArray, damaged);
    QFETCH(QStringList, loads);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    writeFile(path, damaged);

    auto box = openBox(dir, &cipher);
    QCOMPARE(box->keys(), loads);
    // Turns a key back into its number, r007 into 7, to compute the value it must hold. This would
    // show values attached to the wrong keys after a damaged stretch.
    for (const QString& key : loads) QCOMPARE(box->get(key), valueOf(key.mid(1).toInt()));
    const QByteArray after = readFile(path);
    QCOMPARE(after.size(), onDisk.size());
    // Compares with == because the sizes have already been reported and a dump of the bytes would
    // say little.
    QVERIFY(after == onDisk);
    QCOMPARE(box->fileSize(), onDisk.size());

    const QStringList kept = damagedFiles(dir);
    QCOMPARE(kept.size(), copied ? 1 : 0);
    QCOMPARE(box->damagedCopyPath(), copied ? dir.filePath(kept[0]) : QString());
    if (copied) {
        QVERIFY(QRegularExpression(QStringLiteral("^col_tasks\\.hive\\.damaged-\\d{8}T\\d{6}Z$"))
                    .match(kept[0])
                    .hasMatch());
        QVERIFY(readFile(dir.filePath(kept[0])) == damaged);
        QVERIFY(ownerOnly(dir.filePath(kept[0])));
    }
    QVERIFY(asideFiles(dir).isEmpty());
    QVERIFY(box->movedAsidePath().isEmpty());

    // From here on the box reads clean and takes new frames.
    box->put(QStringLiteral("new"), "1");
    box.reset();
    auto reopened = openBox(dir, &cipher);
    // "new" sorts before the keys starting with "r", so it leads the list. The second opening must
    // find nothing left to repair and keep no further copy.
    QCOMPARE(reopened->keys(), QStringList{QStringLiteral("new")} + loads);
    QVERIFY(reopened->damagedCopyPath().isEmpty());
    QCOMPARE(damagedFiles(dir).size(), kept.size());
}

namespace {

// What opening a box's file gives: its records, its file afterwards and the
// files kept beside it.
struct Opened {
    std::map<QString, QByteArray> records;
    QByteArray onDisk;
    // Keyed by the file name up to its first dash. The time that follows may differ between two
    // openings and would make equal results look unequal.
    std::map<QString, QByteArray> keptBeside;
    // Compares the three members, so two openings are equal only if records, repaired file and
    // kept files agree.
    bool operator==(const Opened&) const = default;
};

// Opens a box whose file holds bytes under key; through buffer when given.
Opened openFileOf(const QByteArray& bytes, const QByteArray& key, QByteArray *buffer) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    writeFile(path, bytes);
    BoxCipher cipher(key);
    Box::Options o;
    o.cipher = &cipher;
    o.readBuffer = buffer;
    Opened out;
    {
        auto box = Box::open(dir.path(), QStringLiteral("col_tasks"), o);
        box->forEach([&](const QString& k, const QByteArray& value) { out.records[k] = value; });
    }
    out.onDisk = readFile(path);
    // The pattern asks for a dot after "hive", which leaves out the data file itself and takes in
    // both the unreadable and the damaged copies.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("col_tasks.hive.*")}))
        out.keptBeside[name.section(QLatin1Char('-'), 0, 0)] = readFile(dir.filePath(name));
    return out;
}

}  // namespace

// "reads" is the number of records that must load. The rows cover the ways in which a file can end
// early, hold bad frames or hold nothing, where bytes left in the buffer from an earlier file
// could be mistaken for its own.
void TestBox::boxesOpenedThroughOneBufferReadOnlyTheirOwnFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("reads");
    const FramedFile& f = framedFile();
    const int last = kFrames - 1;
    QTest::newRow("whole") << f.bytes << kKey << kFrames;
    QByteArray tampered = f.bytes;
    tampered[f.start(120) + 30] = char(tampered[f.start(120) + 30] ^ 0x01);
    QTest::newRow("a tampered byte") << tampered << kKey << kFrames - 1;
    QTest::newRow("a torn last frame")
        << f.bytes.left(f.start(last) + f.length(last) / 2) << kKey << kFrames - 1;
    QTest::newRow("shorter than a frame") << f.bytes.left(7) << kKey << 0;
    QTest::newRow("a frame under another key") << f.inserted(40, foreignFrame()) << kKey << kFrames;
    // The larger file is written under this same key, so frames left over in the buffer would pass
    // their checksums here and give more than 0 records.
    QTest::newRow("opened under another key") << f.bytes << kOtherKey << 0;
    QTest::newRow("empty") << QByteArray() << kKey << 0;
}

// Opens the same bytes once without a shared buffer and once through a used one, and expects no
// difference in records, file or kept copies.
void TestBox::boxesOpenedThroughOneBufferReadOnlyTheirOwnFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, key);
    QFETCH(int, reads);
    // The buffer held a larger file of other frames before, as when a store
    // opens its boxes one after another.
    QByteArray buffer;
    {
        QTemporaryDir dir;
        BoxCipher cipher(kOtherKey);
        Box::Options o;
        o.cipher = &cipher;
        auto larger = Box::open(dir.path(), QStringLiteral("col_notes"), o);
        for (int i = 0; i < 2 * kFrames; ++i)
            larger->put(keyOf(i), QByteArray(300, char('A' + i % 26)));
        // Releases the lock, so that the box can be opened a second time, now through the buffer,
        // to fill it. The file has 600 frames of 350 bytes, 210,000 in all.
        larger.reset();
        o.readBuffer = &buffer;
        QCOMPARE(Box::open(dir.path(), QStringLiteral("col_notes"), o)->size(), 2 * kFrames);
    }
    // Makes sure the setup does its work: a buffer no larger than the next file would leave no old
    // bytes behind it.
    QVERIFY(buffer.size() > bytes.size());

    const Opened alone = openFileOf(bytes, key, nullptr);
    const Opened shared = openFileOf(bytes, key, &buffer);
    QCOMPARE(alone.records.size(), std::size_t(reads));
    QCOMPARE(shared.records.size(), alone.records.size());
    QCOMPARE(shared.keptBeside.size(), alone.keptBeside.size());
    QVERIFY(shared == alone);
}

void TestBox::damagedEncryptedBoxOpenedAsPlainIsNoPlainBox() {
    // The list of converted boxes was lost, and the first frame's length is damaged.
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    const QByteArray damaged = framedFile().withLengthBitFlipped(0, 30);
    writeFile(path, damaged);
    Box::Options plain;
    // The probe lets a plain opening recognise frames written under a key. It must do so even
    // though the damaged length makes the first frame unusable, and then throw without touching
    // the file or making a copy.
    plain.encryptedProbe = &cipher;
    try {
        Box::open(dir.path(), QStringLiteral("col_tasks"), plain);
        QFAIL("a box written under the key is no plain box");
    } catch (const BoxError& e) {
        QCOMPARE(e.kind(), BoxError::Kind::LooksEncrypted);
    }
    QVERIFY(readFile(path) == damaged);
    QVERIFY(damagedFiles(dir).isEmpty());
    // Opened with its cipher, the same file still gives the other 299 records, which shows that
    // the refused opening changed nothing.
    QCOMPARE(openBox(dir, &cipher)->keys(), FramedFile::keysWithout({0}));
}

// Tries each cut strictly inside the last putAll. Frames of the batch that are whole must load,
// the rest is cut, and no cut may count as damage. The batch is thus not all-or-nothing on disk.
void TestBox::everyCutOfTheLastWriteIsCutSilently() {
    // The last write put three frames at once; a crash may stop it anywhere.
    QTemporaryDir source;
    BoxCipher cipher(kKey);
    QList<qsizetype> ends;
    {
        auto box = openBox(source, &cipher);
        for (int i = 0; i < 20; ++i) box->put(keyOf(i), valueOf(i));
        ends.append(box->fileSize());
        std::vector<std::pair<QString, QByteArray>> last;
        for (int i = 20; i < 23; ++i) last.emplace_back(keyOf(i), valueOf(i));
        box->putAll(last);
    }
    const QByteArray full = readFile(source.filePath(QStringLiteral("col_tasks.hive")));
    // The end of each batch frame is worked out from framedFile(): the same key and value give a
    // frame of the same length, though not the same bytes.
    for (int i = 20; i < 23; ++i) ends.append(ends.last() + framedFile().length(i));
    QCOMPARE(ends.last(), full.size());

    for (qsizetype cut = ends.first() + 1; cut < full.size(); ++cut) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
        writeFile(path, full.left(cut));
        // Counts the batch frames that end at or before the cut. ends[0] is where the batch
        // starts, hence the 1 taken off. Frame 20 has 190 bytes, so 190 bytes into the batch give
        // one whole frame and 189 give none.
        const int whole = int(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin()) - 1;
        auto box = openBox(dir, &cipher);
        QCOMPARE(box->size(), qsizetype(20 + whole));
        QCOMPARE(QFileInfo(path).size(), ends[whole]);
        QVERIFY2(damagedFiles(dir).isEmpty(), qPrintable(QString::number(cut)));
    }
}

// Kills a real writer process and compares what the box holds with what the writer had
// acknowledged through a pipe. A batch of four values makes writes of about 512 KiB.
void TestBox::writesKilledMidwayAreCutSilently() {
    // Large writes, so that a kill now and then lands inside one.
    const QByteArray value(128 * 1024, 'v');
    BoxCipher cipher(kKey);
    for (int trial = 0; trial < 8; ++trial) {
        QTemporaryDir dir;
        int acks[2];
        QCOMPARE(::pipe(acks), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Writes and acknowledges batches until it is killed; never returns to the test.
            ::close(acks[0]);
            try {
                auto box = openBox(dir, &cipher);
                for (int i = 0;; i += 4) {
                    std::vector<std::pair<QString, QByteArray>> batch;
                    for (int k = i; k < i + 4; ++k) batch.emplace_back(keyOf(k), value);
                    box->putAll(batch);
                    const int written = i + 4;
                    // Sent after putAll has returned, so the number covers finished batches: 4
                    // after the first, 8 after the second. _exit then skips destructors, which in
                    // the child would remove the directory the parent still uses.
                    if (::write(acks[1], &written, sizeof written) != sizeof written) break;
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        // The writer goes with this trial, whichever way it ends.
        auto stop = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        ::close(acks[1]);
        int acknowledged = 0;
        // Waits for 8 records in the first trial and 36 in the last, then sleeps 0 to 2100
        // microseconds, to move the moment of the kill. The parent has closed its own write end,
        // so a writer that stops early ends the read and fails the check instead of blocking it.
        while (acknowledged < 8 + 4 * trial) {
            QCOMPARE(::read(acks[0], &acknowledged, sizeof acknowledged),
                     ssize_t(sizeof acknowledged));
        }
        ::usleep(useconds_t(300 * trial));
        // The child is ended by hand here, because its remaining acknowledgements can be drained
        // only afterwards. The guard must not run again on a process id that has been reaped and
        // may be reused.
        stop.dismiss();
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Acknowledgements sent between the last read and the kill are still in the pipe; without
        // them the upper bound below would be too low.
        for (int n; ::read(acks[0], &n, sizeof n) == sizeof n;) acknowledged = n;
        ::close(acks[0]);

        // Every acknowledged record is there; at most the write in flight is cut.
        auto box = openBox(dir, &cipher);
        // The 4 allows for one batch that was written, in part or whole, before its
        // acknowledgement could be sent.
        QVERIFY2(box->size() >= acknowledged && box->size() <= acknowledged + 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(box->size()).arg(acknowledged)));
        for (int k = 0; k < acknowledged; ++k) QVERIFY(box->contains(keyOf(k)));
        QVERIFY(damagedFiles(dir).isEmpty());
        QVERIFY(box->damagedCopyPath().isEmpty());
    }
}

void TestBox::undecodableFrameIsSkipped_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("encrypted");
    for (bool encrypted : {true, false}) {
        for (auto kind : BoxFrames::allKinds()) {
            QTest::addRow("%s, %s", BoxFrames::nameOf(kind), encrypted ? "encrypted" : "plain")
                << int(kind) << encrypted;
        }
    }
}

// Appends a frame the box cannot decode, then a good one behind it. The box must count the frame
// and step over it, and neither opening may cut it, copy it or move the file aside.
void TestBox::undecodableFrameIsSkipped() {
    QFETCH(int, kind);
    QFETCH(bool, encrypted);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    const BoxCipher *c = encrypted ? &cipher : nullptr;
    {
        auto box = openBox(dir, c);
        box->put(QStringLiteral("before"), "1");
        box->put(QStringLiteral("k"), "kept");
    }
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    const QByteArray bad = BoxFrames::undecodable(BoxFrames::Undecodable(kind), c);
    const QByteArray file = readFile(path) + bad;
    writeFile(path, file);
    {
        auto box = openBox(dir, c);
        box->put(QStringLiteral("after"), "2");
    }
    const QByteArray withAfter = readFile(path);
    // The bad frame is still where it was and "after" follows it; a box that took it for a torn
    // tail would have written over it.
    QCOMPARE(withAfter.left(file.size()), file);

    auto box = openBox(dir, c);
    QCOMPARE(box->keys(),
             (QStringList{QStringLiteral("after"), QStringLiteral("before"), QStringLiteral("k")}));
    QCOMPARE(box->get(QStringLiteral("k")), QByteArray("kept"));
    QCOMPARE(box->skippedFrames(), 1);
    QCOMPARE(readFile(path), withAfter);  // nothing cut or rewritten at opening
    QVERIFY(asideFiles(dir).isEmpty());
}

void TestBox::rewritesKeepSkippedFramesAside_data() {
    QTest::addColumn<QString>("rewrite");
    QTest::newRow("compaction") << "compact";
    QTest::newRow("compaction rule") << "rule";
    QTest::newRow("clearing") << "clear";
    QTest::newRow("conversion") << "convert";
}

// A rewrite writes just the live records, which would lose a skipped frame. Each of the four ways
// to rewrite must therefore first keep the old file aside, and do so once.
void TestBox::rewritesKeepSkippedFramesAside() {
    QFETCH(QString, rewrite);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    // Conversion starts from a plain box, the others from an encrypted one.
    const BoxCipher *c = rewrite == QStringLiteral("convert") ? nullptr : &cipher;
    {
        auto box = openBox(dir, c);
        box->put(QStringLiteral("a"), "1");
    }
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    writeFile(path, readFile(path) + BoxFrames::undecodable(BoxFrames::Undecodable::NotText, c));
    {
        auto box = openBox(dir, c);
        box->put(QStringLiteral("b"), "2");
    }
    const QByteArray original = readFile(path);

    auto box = openBox(dir, c);
    if (rewrite == QStringLiteral("compact")) {
        box->compact();
    } else if (rewrite == QStringLiteral("rule")) {
        // "a" exists already, so the 61 puts are 61 replacements, one more than the rule lets
        // pass. The last put sets off the compaction, which leaves the count at 0.
        for (int i = 0; i < 61; ++i) box->put(QStringLiteral("a"), QByteArray::number(i));
        QCOMPARE(box->deletedEntries(), 0);
    } else if (rewrite == QStringLiteral("clear")) {
        box->clear();
    } else {
        box->restartEncrypted(&cipher);
    }
    const QStringList aside = asideFiles(dir);
    QCOMPARE(aside.size(), 1);
    // The file as it stood before the rewrite: the original and what was appended since.
    QVERIFY(readFile(dir.filePath(aside[0])).startsWith(original));
    // Under the rule the file was kept after further puts had been appended, so it only begins
    // with the original; the other rewrites append nothing before they keep it.
    if (rewrite != QStringLiteral("rule")) QCOMPARE(readFile(dir.filePath(aside[0])), original);
    QVERIFY(ownerOnly(dir.filePath(aside[0])));
    QCOMPARE(box->skippedFrames(), 0);
    // A later rewrite has nothing more to keep.
    box->compact();
    QCOMPARE(asideFiles(dir).size(), 1);
}

// The lock has to be taken before any cleaning up or reading. Otherwise a refused opening could
// delete the compaction file of the box that is still open, or repair its data file.
void TestBox::secondOpenIsRefusedAndTouchesNothing() {
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    auto first = openBox(dir, &cipher);
    first->put(QStringLiteral("a"), "1");
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    const QByteArray before = readFile(path);
    // Even a hint of an unfinished compaction must stay for its owner.
    writeFile(dir.filePath(QStringLiteral("col_tasks.hivec")), "partial");

    // Tried with and without the cipher: the error must be Locked in both cases, and not a
    // complaint about the content.
    for (const BoxCipher *c :
         {static_cast<const BoxCipher *>(&cipher), static_cast<const BoxCipher *>(nullptr)}) {
        Box::Options o;
        o.cipher = c;
        try {
            Box::open(dir.path(), QStringLiteral("col_tasks"), o);
            QFAIL("a second opening must fail");
        } catch (const BoxError& e) {
            QCOMPARE(e.kind(), BoxError::Kind::Locked);
        }
    }
    QCOMPARE(readFile(path), before);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("col_tasks.hivec"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("col_tasks.lock"))));
    first->put(QStringLiteral("b"), "2");
    QCOMPARE(first->keys().size(), 2);
}

// The two file names alone decide what happens after an interrupted compaction. This relies on the
// compaction file being complete before the data file goes away.
void TestBox::leftoverCompactionFiles() {
    QTemporaryDir dir;
    {
        auto box = openBox(dir, nullptr);
        box->put(QStringLiteral("kept"), "1");
    }
    const QString data = dir.filePath(QStringLiteral("col_tasks.hive"));
    const QString compact = dir.filePath(QStringLiteral("col_tasks.hivec"));
    const QByteArray good = readFile(data);

    // Both present: the compaction never finished; the data file wins.
    writeFile(compact, "garbage");
    // The temporary box is closed at the end of the statement, which frees the lock for the next
    // opening and lets the data file be renamed.
    QCOMPARE(openBox(dir, nullptr)->keys(), QStringList{QStringLiteral("kept")});
    QVERIFY(!QFile::exists(compact));

    // Only the compaction file: it had been written whole; it becomes the data file.
    QFile::rename(data, compact);
    QCOMPARE(openBox(dir, nullptr)->keys(), QStringList{QStringLiteral("kept")});
    QVERIFY(QFile::exists(data));
    QVERIFY(!QFile::exists(compact));
}

void TestBox::compactionThreshold_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("deletions");
    QTest::addColumn<bool>("compacted");
    // The rows pin both halves of the rule: 60 deleted entries are too few even among 100 keys,
    // and 61 are enough there but not among 500, where they are a small share.
    QTest::newRow("100 keys, 60 deleted") << 100 << 60 << false;
    QTest::newRow("100 keys, 61 deleted") << 100 << 61 << true;
    QTest::newRow("500 keys, 61 deleted") << 500 << 61 << false;
}

// Each replaced key exists and is replaced once, since there are fewer deletions than keys. The
// number of live keys thus stays at the row's value while the deleted entries grow by one per put.
void TestBox::compactionThreshold() {
    QFETCH(int, keys);
    QFETCH(int, deletions);
    QFETCH(bool, compacted);
    QTemporaryDir dir;
    auto box = openBox(dir, nullptr);
    for (int i = 0; i < keys; ++i) box->put(QString::number(i), "v");
    // Replacements count as deleted entries and keep the live count.
    for (int i = 0; i < deletions; ++i) box->put(QString::number(i), "w");
    // Without a compaction the count stays at 60 or 61, so 0 is the sign that one has run.
    QCOMPARE(box->deletedEntries() == 0, compacted);
    QCOMPARE(box->size(), keys);
    box.reset();
    auto reopened = openBox(dir, nullptr);
    QCOMPARE(reopened->size(), keys);
    QCOMPARE(reopened->get(QStringLiteral("0")), QByteArray("w"));
}

// Live frames must be copied as they are. Encrypting them anew would take fresh IVs and change
// their bytes, and writing them in key order would put "a" before "z".
void TestBox::compactionKeepsLiveFramesInFileOrder() {
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    auto box = openBox(dir, &cipher);
    box->put(QStringLiteral("z"), "first");
    box->put(QStringLiteral("a"), "second");
    box->put(QStringLiteral("gone"), "x");
    box->remove(QStringLiteral("gone"));
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    // "z" and "a" were written first, so their frames form the beginning of this file; the put and
    // the removal of "gone" come behind them and drop out.
    const QByteArray before = readFile(path);
    box->compact();
    const QByteArray after = readFile(path);
    // The two live frames, byte for byte, in the order they were written.
    QCOMPARE(after, before.left(after.size()));
    QCOMPARE(box->deletedEntries(), 0);
    box->put(QStringLiteral("b"), "third");
    box.reset();
    QCOMPARE(openBox(dir, &cipher)->keys(),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")}));
}

// A frame stores the key length in one byte, so 255 is the most it can say; 256 would wrap to 0
// and make the frame unreadable. What counts is UTF-8 bytes, not characters.
void TestBox::overlongKeyIsRefusedBeforeWriting() {
    QTemporaryDir dir;
    auto box = openBox(dir, nullptr);
    box->put(QStringLiteral("ok"), "1");
    const qint64 size = box->fileSize();
    const QString longKey(128, QChar(0x0641));  // 256 UTF-8 bytes
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, box->put(longKey, "x"));
    // The good entry comes first in the batch, so this fails if keys are checked one by one while
    // writing.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             box->putAll({{QStringLiteral("fine"), "1"}, {longKey, "2"}}));
    QCOMPARE(box->fileSize(), size);
    QVERIFY(!box->contains(QStringLiteral("fine")));
    box->put(QString(255, QLatin1Char('k')), "max");  // 255 bytes is fine
}

// The index may change only after the write has succeeded, and bytes that did reach the file must
// be taken off again, or the next put would be appended behind half a frame.
void TestBox::failedWriteLeavesIndexAndFileAsBefore() {
    QTemporaryDir dir;
    auto box = openBox(dir, nullptr);
    box->put(QStringLiteral("a"), "1");
    const qint64 size = box->fileSize();
    {
        // The replacement needs a frame of 116 bytes, of which 10 fit, so the write breaks off
        // partway. The limit ends with this scope, before the put of "b".
        FileSizeLimit limit(size + 10);
        try {
            box->put(QStringLiteral("a"), QByteArray(100, 'x'));
            QFAIL("the write should fail");
        } catch (const BoxError& e) {
            QCOMPARE(e.kind(), BoxError::Kind::Io);
        }
    }
    QCOMPARE(box->get(QStringLiteral("a")), QByteArray("1"));
    QCOMPARE(box->deletedEntries(), 0);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("col_tasks.hive"))).size(), size);
    box->put(QStringLiteral("b"), "2");
    box.reset();
    QCOMPARE(openBox(dir, nullptr)->keys(),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void TestBox::cipherRejectsWrongKeyLength() {
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BoxCipher(QByteArray(31, 'k')));
    BoxCipher cipher(kKey);
    // A fresh IV each time: the same value never encrypts the same way twice.
    QVERIFY(cipher.encrypt("same", 4) != cipher.encrypt("same", 4));
    // A value that fills its 16-byte block gets a whole block of padding, so 16 bytes become 32 of
    // ciphertext behind 16 of IV.
    QCOMPARE(cipher.encrypt(QByteArray(16, 'a').constData(), 16).size(), 16 + 32);
    // After the IV 24 bytes remain, which is no whole number of 16-byte blocks.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             cipher.decrypt(QByteArray(40, 'a').constData(), 40));
}

namespace {

// How a run of writes leaves a box's file before it is opened again.
enum class Ending { Closed, ValueBitFlipped, TornLastFrame };

}  // namespace

}  // namespace tst_box
// The macro specialises a Qt template and has to stand in the global namespace, so tst_box is
// closed and opened again around it. It also has to come before the column and QFETCH that use the
// type.
Q_DECLARE_METATYPE(tst_box::Ending)
namespace tst_box {

void TestBox::keysWrittenInAnyOrderOpenInKeyOrder_data() {
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<Ending>("ending");
    const auto ascending = [](int n) {
        QList<int> out;
        for (int i = 0; i < n; ++i) out.append(i);
        return out;
    };
    QList<int> descending = ascending(400);
    std::reverse(descending.begin(), descending.end());
    QList<int> shuffled = ascending(400);
    // The seed is fixed, so the order is the same in each run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(9));
    // Replacements: the second write of a key comes later in the file.
    QList<int> twice = shuffled + shuffled.mid(100, 80);

    QTest::newRow("ascending") << ascending(400) << QList<int>{} << Ending::Closed;
    QTest::newRow("descending") << descending << QList<int>{} << Ending::Closed;
    QTest::newRow("shuffled") << shuffled << QList<int>{} << Ending::Closed;
    QTest::newRow("shuffled, replaced and removed")
        << twice << QList<int>{3, 250, 399, 0, 180} << Ending::Closed;
    QTest::newRow("shuffled, a damaged frame in the middle")
        << shuffled << QList<int>{} << Ending::ValueBitFlipped;
    QTest::newRow("shuffled, removals, a torn last frame")
        << twice << QList<int>{7, 8, 9} << Ending::TornLastFrame;
}

// Keeps a std::map beside the box as the model of what it must hold. QString compares by UTF-16
// code units, so the map runs through its keys in the order the box must list them, whatever the
// order of writing.
void TestBox::keysWrittenInAnyOrderOpenInKeyOrder() {
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, removed);
    QFETCH(Ending, ending);
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    std::map<QString, QByteArray> expected;
    QList<qsizetype> starts;
    {
        auto box = openBox(dir, &cipher);
        for (int round = 0; int i : order) {
            // The offsets are used just for the flipped bit, in a row that writes each key once,
            // so no compaction has moved its frames.
            starts.append(box->fileSize());
            // The running number makes the second write of a key differ from the first, so that an
            // outdated value does not pass for the current one.
            const QByteArray value = valueOf(i) + QByteArray::number(round++);
            box->put(keyOf(i), value);
            expected[keyOf(i)] = value;
        }
        for (int i : removed) {
            box->remove(keyOf(i));
            expected.erase(keyOf(i));
        }
        QCOMPARE(box->size(), qsizetype(expected.size()));
    }
    const QString path = dir.filePath(QStringLiteral("col_tasks.hive"));
    QByteArray bytes = readFile(path);
    if (ending == Ending::ValueBitFlipped) {
        // A frame written in the middle of the run; its key was written once.
        const int frame = int(order.size() / 2);
        // As in the table of damaged files, offset 20 lies in the value's IV, so the checksum
        // fails and that one record is lost.
        bytes[starts[frame] + 20] = char(bytes[starts[frame] + 20] ^ 0x04);
        expected.erase(keyOf(order[frame]));
    } else if (ending == Ending::TornLastFrame) {
        // A put after the removals, cut off by a crash.
        QByteArray frame;
        {
            QTemporaryDir other;
            openBox(other, &cipher)->put(QStringLiteral("r999"), "never whole");
            frame = readFile(other.filePath(QStringLiteral("col_tasks.hive")));
        }
        // The frame has 62 bytes, of which 55 are kept: the checksum and the last 3 bytes of
        // ciphertext are missing. r999 is not among the 400 keys, so it would stand out if it
        // loaded.
        bytes += frame.left(frame.size() - 7);
    }
    writeFile(path, bytes);

    auto box = openBox(dir, &cipher);
    QStringList keys;
    for (const auto& [key, value] : expected) keys.append(key);
    QCOMPARE(box->keys(), keys);
    QStringList visited;
    box->forEach([&](const QString& key, const QByteArray& value) {
        visited.append(key);
        QCOMPARE(value, expected[key]);
    });
    QCOMPARE(visited, keys);
    for (const auto& [key, value] : expected) QCOMPARE(box->get(key), value);
    for (int i : removed) QVERIFY(!box->contains(keyOf(i)));
    // The flipped bit counts as damage and leaves a copy; a torn last frame and a clean file do
    // not.
    QCOMPARE(box->damagedCopyPath().isEmpty(), ending != Ending::ValueBitFlipped);

    // New keys land in their place, before and after the old ones, and stay.
    box->put(QStringLiteral("a"), "before");
    // Sorts directly behind r200 and before r201, because a longer key follows its own prefix.
    box->put(QStringLiteral("r200x"), "between");
    box->remove(keys.value(1));
    keys.removeAt(1);
    keys.prepend(QStringLiteral("a"));
    keys.append(QStringLiteral("r200x"));
    // Restores key order in the expected list, where "r200x" was simply appended at the end.
    std::sort(keys.begin(), keys.end());
    QCOMPARE(box->keys(), keys);
    box.reset();
    QCOMPARE(openBox(dir, &cipher)->keys(), keys);
}

KORVALT_TEST_GUILESS_MAIN(TestBox)

}  // namespace tst_box
#include "tst_box.moc"
