#include "core/db/box.h"

#include "core/db/box_cipher.h"
#include "core/db/frame_crc.h"
#include "core/utils/logging.h"

#include <QDateTime>
#include <QFile>

#include <zlib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr quint8 kTextKey = 1;
constexpr quint8 kIntKey = 0;
constexpr quint8 kStringType = 4;

std::string describe(const QString& what, const QString& path) {
    return (what + QStringLiteral(" ") + path + QStringLiteral(": ") +
            QString::fromLocal8Bit(std::strerror(errno)))
        .toStdString();
}

[[noreturn]] void ioError(const QString& what, const QString& path) {
    throw BoxError(BoxError::Kind::Io, describe(what, path));
}

bool exists(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

void removeFile(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        ioError(QStringLiteral("cannot delete"), path);
    }
}

quint32 readU32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

void appendU32(QByteArray& out, quint32 v) {
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                           char((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

std::uint32_t crc(std::uint32_t seed, const char *data, qsizetype size) {
    return FrameCrc::update(seed, data, size);
}

bool frameChecksOut(const char *frame, quint32 length, std::uint32_t seed) {
    return crc(seed, frame, length - 4) == readU32(frame + length - 4);
}

// Length of the frame at p when it passes the structural checks, else 0.
quint32 frameLength(const char *p, qsizetype left) {
    if (left < 4) return 0;
    const quint32 length = readU32(p);
    if (length < 8 || qsizetype(length) - 4 > left - 4) return 0;
    return length;
}

// Reads the whole file into data, in the room it has when that is enough.
void readWholeFile(int fd, const QString& path, QByteArray& data) {
    struct stat st;
    if (::fstat(fd, &st) != 0) ioError(QStringLiteral("cannot stat"), path);
    const auto size = qsizetype(st.st_size);
    if (data.isDetached() && data.capacity() >= size) {
        data.resize(size);
    } else {
        data = QByteArray(size, Qt::Uninitialized);
    }
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, size_t(data.size() - done), done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ioError(QStringLiteral("cannot read"), path);
        }
        if (n == 0) break;
        done += n;
    }
    data.resize(done);
}

QByteArray readWholeFile(int fd, const QString& path) {
    QByteArray data;
    readWholeFile(fd, path, data);
    return data;
}

// The bytes of the frame at offset as far as the file holds them (up to its
// stated length), or fewer when the file is shorter; empty at its end.
QByteArray readFrameAt(int fd, const QString& path, std::int64_t offset) {
    char head[4];
    ssize_t n;
    do n = ::pread(fd, head, 4, offset);
    while (n < 0 && errno == EINTR);
    if (n < 0) ioError(QStringLiteral("cannot read"), path);
    if (n < 4) return QByteArray(head, qsizetype(n));
    const quint32 length = readU32(head);
    struct stat st;
    if (::fstat(fd, &st) != 0) ioError(QStringLiteral("cannot stat"), path);
    const qsizetype want = qsizetype(std::min<std::int64_t>(length, st.st_size - offset));
    QByteArray frame(std::max<qsizetype>(want, 4), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < frame.size()) {
        n = ::pread(fd, frame.data() + done, size_t(frame.size() - done), offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ioError(QStringLiteral("cannot read"), path);
        }
        if (n == 0) break;
        done += n;
    }
    frame.resize(done);
    return frame;
}

bool writeAll(int fd, const char *data, qsizetype size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Length of the frame at p when its header is one this store could have
// written (a length that fits, a text or integer key inside the frame), else 0.
quint32 plausibleFrame(const char *p, qsizetype left) {
    if (left < 10) return 0;
    const quint32 length = readU32(p);
    if (length < 10 || qsizetype(length) > left) return 0;
    switch (quint8(p[4])) {
        case kTextKey:
            return 6u + quint8(p[5]) + 4u <= length ? length : 0;
        case kIntKey:
            return length >= 13 ? length : 0;
        default:
            return 0;
    }
}

// Where reading goes on after damaged bytes: the next offset whose header is
// plausible and whose checksum checks. A candidate's checksum comes from
// running CRCs kept every kStride bytes (CRC-32 is linear, so the CRC of a
// range follows from the running CRCs at its two ends), never from reading the
// frame it states, so each offset costs the same whatever length its bytes
// claim and a pass over the file stays linear in its size.
class ResumeScan {
  public:
    struct Found {
        qsizetype at = -1;
        bool underProbe = false;
    };

    ResumeScan(const QByteArray& data, qsizetype from)
        : m_data(data.constData()), m_size(data.size()), m_base(from) {
        m_marks.reserve(std::size_t((m_size - m_base) / kStride + 1));
        std::uint32_t running = 0;
        m_marks.push_back(running);
        for (qsizetype at = m_base; at + kStride <= m_size; at += kStride) {
            running = crc(running, m_data + at, kStride);
            m_marks.push_back(running);
        }
    }

    // The first offset from `from` on where a frame checks under seed, or
    // under probe when one is given.
    [[nodiscard]] Found next(qsizetype from, std::uint32_t seed,
                             std::optional<std::uint32_t> probe) const {
        for (qsizetype at = from; at < m_size; ++at) {
            const quint32 length = plausibleFrame(m_data + at, m_size - at);
            if (!length) continue;
            if (checks(at, length, seed)) return {at, false};
            if (probe && checks(at, length, *probe)) return {at, true};
        }
        return {};
    }

  private:
    static constexpr qsizetype kStride = 256;

    [[nodiscard]] bool checks(qsizetype at, quint32 length, std::uint32_t seed) const {
        const qsizetype end = at + qsizetype(length) - 4;
        const auto sum = runningAt(end) ^
                         std::uint32_t(crc32_combine(runningAt(at) ^ seed, 0, z_off_t(end - at)));
        return sum == readU32(m_data + end);
    }
    // The CRC-32 of the bytes from the first damaged one up to at.
    [[nodiscard]] std::uint32_t runningAt(qsizetype at) const {
        const qsizetype i = (at - m_base) / kStride;
        const qsizetype mark = m_base + i * kStride;
        return crc(m_marks[std::size_t(i)], m_data + mark, at - mark);
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_base;
    std::vector<std::uint32_t> m_marks;
};

// Whether the bytes after the last frame that checks are a torn last frame,
// as a write cut off by a crash leaves it: the start of a frame this store
// writes, holding less than its stated length. A whole frame whose length
// field is damaged is not one: under the length of the bytes there, its
// checksum checks.
bool tornLastFrame(const char *p, qsizetype left, std::uint32_t seed, bool encrypted) {
    if (left < 4) return true;
    const quint32 length = readU32(p);
    if (length < 10 || qsizetype(length) <= left) return false;
    if (left > 4 && quint8(p[4]) != kTextKey) return false;
    if (left > 5) {
        const qsizetype value = qsizetype(length) - 10 - quint8(p[5]);
        const bool fits = value == 0 || (encrypted ? value >= 32 && value % 16 == 0 : value >= 5);
        if (!fits) return false;
    }
    if (left >= 10) {
        QByteArray head;
        appendU32(head, quint32(left));
        const std::uint32_t sum = crc(crc(seed, head.constData(), 4), p + 4, left - 8);
        if (sum == readU32(p + left - 4)) return false;
    }
    return true;
}

QString keptPathFor(const QString& dataPath, QLatin1String why) {
    const QString base =
        dataPath + QLatin1Char('.') + why + QLatin1Char('-') +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString path = base;
    for (int n = 2; exists(path); ++n) path = base + QLatin1Char('-') + QString::number(n);
    return path;
}

// A new owner-only file at path holding data, flushed to disk.
void writeNewFile(const QString& path, const QByteArray& data) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) ioError(QStringLiteral("cannot create"), path);
    const bool ok = writeAll(fd, data.constData(), data.size(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(QFile::encodeName(path).constData());
        ioError(QStringLiteral("cannot write"), path);
    }
}

}  // namespace

std::unique_ptr<Box> Box::open(const QString& dir, const QString& name, const Options& options) {
    std::unique_ptr<Box> box(new Box);
    box->m_dir = dir;
    box->m_name = name.toLower();
    box->m_cipher = options.cipher;
    box->m_mark = options.mark;
    const QString base = dir + QLatin1Char('/') + box->m_name;
    box->m_dataPath = base + QStringLiteral(".hive");
    const QString compactPath = base + QStringLiteral(".hivec");
    const QString lockPath = base + QStringLiteral(".lock");

    // The lock comes first: nothing of a box that another process holds is touched.
    box->m_lockFd =
        ::open(QFile::encodeName(lockPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (box->m_lockFd < 0) ioError(QStringLiteral("cannot open"), lockPath);
    if (::flock(box->m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(box->m_lockFd);
        box->m_lockFd = -1;
        if (err == EWOULDBLOCK) {
            throw BoxError(BoxError::Kind::Locked, "the box " + box->m_name.toStdString() +
                                                       " is in use by another running Korvalt");
        }
        errno = err;
        ioError(QStringLiteral("cannot lock"), lockPath);
    }

    // A leftover compaction file: unfinished when the data file is still there,
    // finished but not yet renamed when it is not.
    const bool haveData = exists(box->m_dataPath);
    if (exists(compactPath)) {
        if (haveData) {
            removeFile(compactPath);
        } else if (::rename(QFile::encodeName(compactPath).constData(),
                            QFile::encodeName(box->m_dataPath).constData()) != 0) {
            ioError(QStringLiteral("cannot rename"), compactPath);
        }
    }
    box->m_dataFd =
        ::open(QFile::encodeName(box->m_dataPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (box->m_dataFd < 0) ioError(QStringLiteral("cannot open"), box->m_dataPath);

    if (!box->load(options)) {
        const QString aside = asidePathFor(box->m_dataPath);
        box->moveDataAside(aside);
        box->m_movedAside = aside;
        qCDebug(lcStore).noquote()
            << "box" << box->m_name << "does not open under this key; its file is kept as"
            << box->m_movedAside;
    }
    return box;
}

bool Box::load(const Options& options) {
    const std::uint32_t frameSeed = seed();
    std::optional<std::uint32_t> probeSeed;
    if (!m_cipher && options.encryptedProbe) probeSeed = options.encryptedProbe->keyCheckValue();
    const auto looksEncrypted = [&] {
        throw BoxError(BoxError::Kind::LooksEncrypted,
                       "the box " + m_name.toStdString() + " is already encrypted");
    };
    {
        // The first frames decide whether the file is ours to read; a file
        // under another key is moved aside without reading the rest.
        const QByteArray first = readFrameAt(m_dataFd, m_dataPath, 0);
        if (const quint32 length = frameLength(first.constData(), first.size());
            length && !frameChecksOut(first.constData(), length, frameSeed)) {
            if (probeSeed && frameChecksOut(first.constData(), length, *probeSeed))
                looksEncrypted();
            // A whole first frame that fails is another key's, unless the
            // frame after it checks (the first one is damaged) or nothing
            // there reads as a frame (its length field is).
            const QByteArray second = readFrameAt(m_dataFd, m_dataPath, length);
            if (second.isEmpty()) return false;
            if (const quint32 next = frameLength(second.constData(), second.size());
                next && !frameChecksOut(second.constData(), next, frameSeed)) {
                if (probeSeed && frameChecksOut(second.constData(), next, *probeSeed))
                    looksEncrypted();
                return false;
            }
        }
    }
    QByteArray ownData;
    QByteArray& readInto = options.readBuffer ? *options.readBuffer : ownData;
    readWholeFile(m_dataFd, m_dataPath, readInto);
    const QByteArray& data = readInto;
    const char *const begin = data.constData();
    qsizetype pos = 0;
    // Room for about as many keys as records of a few hundred bytes fill the
    // file with: the index grows seldom, and nothing walks the frames twice.
    m_entries.reserve(std::size_t(data.size() / 400));
    // Damaged bytes that frames behind them were read past, found by one scan.
    std::optional<ResumeScan> scan;
    qsizetype passedOver = 0;
    int damagedRuns = 0;
    qsizetype firstDamage = -1;

    const auto skip = [&](qsizetype at, const std::string& why) {
        ++m_skipped;
        qCDebug(lcStore).noquote() << "box" << m_name << "skipped an undecodable frame at" << at
                                   << ":" << QString::fromStdString(why);
    };

    while (pos < data.size()) {
        const char *frame = begin + pos;
        const quint32 length = frameLength(frame, data.size() - pos);
        if (!length || !frameChecksOut(frame, length, frameSeed)) {
            // Reading goes on at the next frame that checks; before any frame
            // has, one under the probe's key means the box is encrypted.
            if (!scan) scan.emplace(data, pos);
            const auto found = scan->next(pos + 1, frameSeed, pos == 0 ? probeSeed : std::nullopt);
            if (found.underProbe) looksEncrypted();
            if (found.at < 0) break;
            if (firstDamage < 0) firstDamage = pos;
            passedOver += found.at - pos;
            ++damagedRuns;
            pos = found.at;
            continue;
        }
        const qsizetype at = pos;
        pos += length;

        const char *p = frame + 4;
        const char *const end = frame + length - 4;
        if (p >= end) {
            skip(at, "no key kind");
            continue;
        }
        const quint8 keyKind = quint8(*p++);
        QString key;
        std::uint32_t intKey = 0;
        if (keyKind == kTextKey) {
            if (p >= end || end - p - 1 < quint8(*p)) {
                skip(at, "key cut short");
                continue;
            }
            const quint8 n = quint8(*p++);
            key = QString::fromUtf8(p, n);
            p += n;
        } else if (keyKind == kIntKey) {
            if (end - p < 4) {
                skip(at, "key cut short");
                continue;
            }
            intKey = readU32(p);
            p += 4;
        } else {
            skip(at, "unknown key kind " + std::to_string(keyKind));
            continue;
        }

        Entry entry;
        const bool deletion = p == end;
        if (!deletion) {
            QByteArray value;
            if (const char *why = decodeValue(p, end, value)) {
                skip(at, why);
                continue;
            }
            entry = entryFor(std::move(value), at, length);
        }

        if (keyKind == kTextKey) {
            if (deletion) {
                if (m_entries.erase(key)) ++m_deleted;
            } else {
                const auto [slot, added] = m_entries.tryEmplace(std::move(key));
                if (!added) ++m_deleted;
                *slot = std::move(entry);
            }
        } else {
            auto it = m_intEntries.find(intKey);
            if (it != m_intEntries.end()) ++m_deleted;
            if (deletion) {
                if (it != m_intEntries.end()) m_intEntries.erase(it);
            } else {
                m_intEntries[intKey] = std::move(entry);
            }
        }
    }
    // The loop stops where the bytes begin that no frame behind them reads past.
    m_writePos = pos;
    const qsizetype tail = data.size() - pos;
    if (damagedRuns == 0 &&
        (tail == 0 || tornLastFrame(begin + pos, tail, frameSeed, m_cipher != nullptr))) {
        // What a write cut off by a crash leaves; the frame was never whole.
        if (tail > 0) {
            qCDebug(lcStore).noquote()
                << "box" << m_name << "dropped a torn last frame of" << tail << "bytes";
            if (::ftruncate(m_dataFd, pos) != 0)
                ioError(QStringLiteral("cannot truncate"), m_dataPath);
        }
        return true;
    }
    if (firstDamage < 0) firstDamage = pos;
    keepDamagedData(
        data, {passedOver + tail, damagedRuns + (tail > 0 ? 1 : 0), firstDamage, damagedRuns > 0});
    return true;
}

void Box::keepDamagedData(const QByteArray& data, const Damage& damage) {
    const QString kept = damagedPathFor(m_dataPath);
    if (m_writePos == 0) {
        // No frame in it reads: the box starts empty, the file stays whole.
        moveDataAside(kept);
        m_damagedCopy = kept;
        qCDebug(lcStore).noquote() << "box" << m_name
                                   << "is damaged from its first byte on and no frame in it "
                                      "reads; its file is kept as"
                                   << kept;
        return;
    }
    // The copy comes first: whatever was in the dropped bytes stays in it.
    writeNewFile(kept, data);
    m_damagedCopy = kept;
    qCDebug(lcStore).noquote() << "box" << m_name << "is damaged: dropped" << damage.bytes
                               << "bytes in" << damage.runs << "place(s) from offset"
                               << damage.firstAt << "on; its file is kept as" << kept;
    // The copy holds the frames that could not be decoded as well.
    m_skipped = 0;
    if (damage.betweenFrames) {
        // Only the frames that read are written again, so the next opening reads clean.
        compact();
    } else if (::ftruncate(m_dataFd, m_writePos) != 0) {
        ioError(QStringLiteral("cannot truncate"), m_dataPath);
    }
}

QString Box::asidePathFor(const QString& dataPath) {
    return keptPathFor(dataPath, QLatin1String("unreadable"));
}

QString Box::damagedPathFor(const QString& dataPath) {
    return keptPathFor(dataPath, QLatin1String("damaged"));
}

void Box::moveDataAside(const QString& aside) {
    if (::rename(QFile::encodeName(m_dataPath).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        ioError(QStringLiteral("cannot move aside"), m_dataPath);
    }
    ::fchmod(m_dataFd, 0600);
    ::close(m_dataFd);
    m_dataFd = ::open(QFile::encodeName(m_dataPath).constData(),
                      O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_dataFd < 0) ioError(QStringLiteral("cannot open"), m_dataPath);
    m_entries.clear();
    m_intEntries.clear();
    m_deleted = 0;
    m_writePos = 0;
}

void Box::copyAside(const QByteArray& data) {
    const QString aside = asidePathFor(m_dataPath);
    writeNewFile(aside, data);
    qCDebug(lcStore).noquote() << "box" << m_name << "kept its file with" << m_skipped
                               << "undecodable frame(s) as" << aside;
}

void Box::keepSkippedFramesAside() {
    if (m_skipped == 0) return;
    copyAside(readWholeFile(m_dataFd, m_dataPath));
    m_skipped = 0;
}

Box::~Box() {
    if (m_dataFd >= 0) ::close(m_dataFd);
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_dir + QLatin1Char('/') + m_name + QStringLiteral(".lock"))
                     .constData());
        ::close(m_lockFd);
    }
}

void Box::deleteFromDisk(const QString& dir, const QString& name) {
    const QString base = dir + QLatin1Char('/') + name.toLower();
    for (const char *ext : {".hive", ".hivec", ".lock"}) removeFile(base + QLatin1String(ext));
}

std::uint32_t Box::seed() const {
    return m_cipher ? m_cipher->keyCheckValue() : 0;
}

bool Box::contains(const QString& key) const {
    return m_entries.find(key) != nullptr;
}

QByteArray Box::get(const QString& key) const {
    const Entry *entry = m_entries.find(key);
    return entry ? valueOf(*entry) : QByteArray();
}

const char *Box::decodeValue(const char *p, const char *end, QByteArray& value) const {
    QByteArray encoded;
    if (m_cipher) {
        try {
            encoded = m_cipher->decrypt(p, end - p);
        } catch (const std::exception&) {
            return "the value does not decrypt";
        }
    } else {
        encoded = QByteArray(p, end - p);
    }
    if (encoded.size() < 5 || quint8(encoded[0]) != kStringType ||
        readU32(encoded.constData() + 1) != quint32(encoded.size() - 5)) {
        return "value is not text";
    }
    // Dropping the header only moves the start: no copy of the value.
    encoded.remove(0, 5);
    value = std::move(encoded);
    return nullptr;
}

Box::Entry Box::entryFor(QByteArray value, std::int64_t offset, std::uint32_t length) const {
    Entry entry;
    entry.offset = offset;
    entry.length = length;
    entry.marked =
        !m_mark || m_mark(std::string_view(value.constData(), std::size_t(value.size())));
    entry.held = m_holdValues;
    if (m_holdValues) entry.value = std::move(value);
    return entry;
}

void Box::releaseValues() {
    m_holdValues = false;
    m_entries.forEachUnordered([](const QString&, Entry& entry) { release(entry); });
    for (auto& [key, entry] : m_intEntries) release(entry);
}

QByteArray Box::readValue(const Entry& entry) const {
    const auto unreadable = [this](const char *why) {
        return BoxError(BoxError::Kind::Io, "a value of the box " + m_name.toStdString() +
                                                " cannot be read back: " + why);
    };
    QByteArray frame(qsizetype(entry.length), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::pread(m_dataFd, frame.data() + done, size_t(frame.size() - done),
                                  entry.offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ioError(QStringLiteral("cannot read"), m_dataPath);
        }
        if (n == 0) throw unreadable("the data file is shorter than its index");
        done += n;
    }
    // The frame is checked as at opening: the file may have changed under us.
    const char *const begin = frame.constData();
    if (frameLength(begin, frame.size()) != entry.length ||
        !frameChecksOut(begin, entry.length, seed()))
        throw unreadable("its frame no longer checks");
    const char *p = begin + 4;
    const char *const end = begin + entry.length - 4;
    if (quint8(*p) == kTextKey) {
        p += 2 + quint8(p[1]);
    } else {
        p += 5;
    }
    QByteArray value;
    if (p >= end) throw unreadable("its frame holds no value");
    if (const char *why = decodeValue(p, end, value)) throw unreadable(why);
    return value;
}

QStringList Box::keys() const {
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    m_entries.forEach([&out](const QString& key, const Entry&) { out.append(key); });
    return out;
}

std::vector<QByteArray> Box::values() const {
    std::vector<QByteArray> out;
    out.reserve(m_entries.size() + m_intEntries.size());
    for (const auto& [key, entry] : m_intEntries) out.push_back(valueOf(entry));
    m_entries.forEach([&](const QString&, const Entry& entry) { out.push_back(valueOf(entry)); });
    return out;
}

QByteArray Box::valueFrame(const QString& key, const QByteArray& value) const {
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.size() > 255) {
        throw std::invalid_argument("a box key may have at most 255 UTF-8 bytes; this one has " +
                                    std::to_string(keyBytes.size()));
    }
    QByteArray encoded;
    encoded.reserve(5 + value.size());
    encoded.append(char(kStringType));
    appendU32(encoded, quint32(value.size()));
    encoded.append(value);
    const QByteArray payload =
        m_cipher ? m_cipher->encrypt(encoded.constData(), encoded.size()) : encoded;

    QByteArray frame;
    const quint32 length = quint32(4 + 1 + 1 + keyBytes.size() + payload.size() + 4);
    frame.reserve(qsizetype(length));
    appendU32(frame, length);
    frame.append(char(kTextKey));
    frame.append(char(keyBytes.size()));
    frame.append(keyBytes);
    frame.append(payload);
    appendU32(frame, crc(seed(), frame.constData(), frame.size()));
    return frame;
}

QByteArray Box::deletionFrame(const QString& key) const {
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.size() > 255) {
        throw std::invalid_argument("a box key may have at most 255 UTF-8 bytes");
    }
    QByteArray frame;
    appendU32(frame, quint32(4 + 2 + keyBytes.size() + 4));
    frame.append(char(kTextKey));
    frame.append(char(keyBytes.size()));
    frame.append(keyBytes);
    appendU32(frame, crc(seed(), frame.constData(), frame.size()));
    return frame;
}

void Box::appendFrames(const QByteArray& frames) {
    if (!writeAll(m_dataFd, frames.constData(), frames.size(), m_writePos)) {
        const int err = errno;
        // Drop whatever part of the frames reached the file.
        if (::ftruncate(m_dataFd, m_writePos) != 0) {
            qCDebug(lcStore).noquote() << "box" << m_name << "could not cut back a failed write";
        }
        errno = err;
        ioError(QStringLiteral("cannot write"), m_dataPath);
    }
}

void Box::put(const QString& key, const QByteArray& value) {
    putAll({{key, value}});
}

void Box::putAll(const std::vector<std::pair<QString, QByteArray>>& entries) {
    if (entries.empty()) return;
    QByteArray frames;
    std::vector<quint32> lengths;
    lengths.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        const QByteArray frame = valueFrame(key, value);
        lengths.push_back(quint32(frame.size()));
        frames.append(frame);
    }
    appendFrames(frames);

    std::int64_t offset = m_writePos;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry entry = entryFor(entries[i].second, offset, lengths[i]);
        const auto [slot, added] = m_entries.tryEmplace(entries[i].first);
        if (!added) ++m_deleted;
        *slot = std::move(entry);
        offset += lengths[i];
    }
    m_writePos = offset;
    compactIfNeeded();
}

void Box::remove(const QString& key) {
    if (!m_entries.find(key)) return;
    const QByteArray frame = deletionFrame(key);
    appendFrames(frame);
    m_entries.erase(key);
    m_writePos += frame.size();
    ++m_deleted;
    compactIfNeeded();
}

void Box::clear() {
    keepSkippedFramesAside();
    if (::ftruncate(m_dataFd, 0) != 0) ioError(QStringLiteral("cannot truncate"), m_dataPath);
    m_entries.clear();
    m_intEntries.clear();
    m_deleted = 0;
    m_writePos = 0;
}

void Box::restartEncrypted(const BoxCipher *cipher) {
    clear();
    m_cipher = cipher;
}

void Box::compactIfNeeded() {
    const auto live = size();
    if (m_deleted <= kCompactDeletedMin) return;
    if (live > 0 && double(m_deleted) / double(live) <= kCompactRatio) return;
    try {
        compact();
    } catch (const BoxError& e) {
        // The data file is still whole; the next write tries again.
        qCDebug(lcStore).noquote() << "box compaction failed:" << e.what();
    }
}

void Box::compact() {
    const QString compactPath = m_dir + QLatin1Char('/') + m_name + QStringLiteral(".hivec");
    const QByteArray data = readWholeFile(m_dataFd, m_dataPath);
    // The rewrite drops the frames that could not be decoded; they stay in a copy.
    if (m_skipped > 0) copyAside(data);

    std::vector<Entry *> live;
    live.reserve(std::size_t(size()));
    for (auto& [key, entry] : m_intEntries) live.push_back(&entry);
    m_entries.forEachUnordered([&live](const QString&, Entry& entry) { live.push_back(&entry); });
    std::sort(live.begin(), live.end(), [](Entry *a, Entry *b) { return a->offset < b->offset; });

    QByteArray out;
    std::int64_t total = 0;
    for (Entry *e : live) total += e->length;
    out.reserve(qsizetype(total));
    std::vector<std::int64_t> newOffsets;
    newOffsets.reserve(live.size());
    for (Entry *e : live) {
        if (e->offset + e->length > data.size()) {
            throw BoxError(BoxError::Kind::Io, "data file shorter than its index");
        }
        newOffsets.push_back(out.size());
        out.append(data.constData() + e->offset, e->length);
    }

    const int fd = ::open(QFile::encodeName(compactPath).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) ioError(QStringLiteral("cannot create"), compactPath);
    const bool ok = writeAll(fd, out.constData(), out.size(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(QFile::encodeName(compactPath).constData());
        ioError(QStringLiteral("cannot write"), compactPath);
    }
    if (::rename(QFile::encodeName(compactPath).constData(),
                 QFile::encodeName(m_dataPath).constData()) != 0) {
        ::unlink(QFile::encodeName(compactPath).constData());
        ioError(QStringLiteral("cannot rename"), compactPath);
    }
    const int dataFd = ::open(QFile::encodeName(m_dataPath).constData(), O_RDWR | O_CLOEXEC);
    if (dataFd < 0) ioError(QStringLiteral("cannot reopen"), m_dataPath);
    ::close(m_dataFd);
    m_dataFd = dataFd;
    for (std::size_t i = 0; i < live.size(); ++i) live[i]->offset = newOffsets[i];
    m_writePos = out.size();
    m_deleted = 0;
    m_skipped = 0;
}
