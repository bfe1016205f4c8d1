#pragma once

#include "core/db/key_index.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

class BoxCipher;

class BoxError : public std::runtime_error {
  public:
    enum class Kind {
        Io,             // the file system refused a read or write
        Locked,         // another process holds the box open
        LooksEncrypted  // opened as plain, but the frames were written under the key
    };
    BoxError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }

  private:
    Kind m_kind;
};

// One named box of text values: the data file "<name>.hive", appended frame
// by frame, with an in-memory index of every entry ordered by key. Reads are
// served from memory (see releaseValues()); writes append one frame per entry
// in a single write.
//
// A box never throws away bytes it cannot read but that may still be whole:
// a data file written under another key is moved aside before the box starts
// empty, a file holding frames that check out but cannot be decoded is copied
// aside before anything rewrites it, and a damaged file is copied aside before
// its damaged bytes are dropped (moved aside whole when no frame in it reads).
// Reading goes on past damaged bytes at the next frame that checks. Only a
// torn last frame, as a write cut off by a crash leaves it, is cut silently.
//
// A box holds its values in memory until releaseValues(); from then on a
// value is read back from its frame in the data file when asked for, and
// checked as at opening.
class Box {
  public:
    // Marks a value for forEachMarked(); decided from the value's text.
    using Mark = bool (*)(std::string_view value);

    struct Options {
        // Values are AES-encrypted and checksums seeded with the key check value.
        const BoxCipher *cipher = nullptr;
        // Opening as plain: a first frame that checks out under this cipher
        // means the box was encrypted already; the opening then fails with
        // LooksEncrypted instead of dropping every frame as damaged.
        const BoxCipher *encryptedProbe = nullptr;
        // Values for which this holds are visited by forEachMarked(); without
        // it every value is.
        Mark mark = nullptr;
        // Where the opening reads the data file, when given: the boxes of one
        // opening read theirs into the same memory, which then is written to
        // once for the largest file instead of afresh for every file. It
        // holds that file's bytes afterwards, nothing decrypted.
        QByteArray *readBuffer = nullptr;
    };

    // Opens (creating when missing) the box in dir. Throws BoxError.
    static std::unique_ptr<Box> open(const QString& dir, const QString& name,
                                     const Options& options);
    // Deletes the box's .hive, .hivec and .lock files where they exist.
    static void deleteFromDisk(const QString& dir, const QString& name);

    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] bool isEncrypted() const { return m_cipher != nullptr; }

    [[nodiscard]] bool contains(const QString& key) const;
    // The value under key as UTF-8 text, or a null QByteArray when absent.
    // Throws BoxError(Io) when a released value can no longer be read back.
    [[nodiscard]] QByteArray get(const QString& key) const;
    // Text keys in ascending UTF-16 order (integer keys are never listed).
    [[nodiscard]] QStringList keys() const;
    // Every value in key order: integer keys first, then text keys.
    [[nodiscard]] std::vector<QByteArray> values() const;
    // Calls f(key, value) for every text key in key order. f reads the box
    // (get, contains) but writes nothing to it, neither do the visits below.
    template <class F>
    void forEach(F&& f) const {
        m_entries.forEach([&](const QString& key, const Entry& entry) { f(key, valueOf(entry)); });
    }
    // As forEach, over the values the options' mark holds for only.
    template <class F>
    void forEachMarked(F&& f) const {
        m_entries.forEach([&](const QString& key, const Entry& entry) {
            if (entry.marked) f(key, valueOf(entry));
        });
    }
    // Lets go of the values held in memory, and of every value written
    // later: whoever needs them again reads them back from the data file.
    void releaseValues();
    // As forEach, letting go of each value as soon as f returned for it, then
    // as releaseValues(): what f builds from the values takes the memory
    // they leave, instead of coming on top of all of them.
    template <class F>
    void forEachReleasing(F&& f) {
        m_entries.forEach([&](const QString& key, Entry& entry) {
            f(key, valueOf(entry));
            release(entry);
        });
        releaseValues();
    }
    [[nodiscard]] bool holdsValues() const { return m_holdValues; }
    [[nodiscard]] qsizetype size() const {
        return qsizetype(m_entries.size() + m_intEntries.size());
    }
    [[nodiscard]] int deletedEntries() const { return m_deleted; }
    [[nodiscard]] std::int64_t fileSize() const { return m_writePos; }
    // Frames that checked out but could not be decoded, skipped at opening and
    // still in the data file until its next rewrite.
    [[nodiscard]] int skippedFrames() const { return m_skipped; }
    // Where open() moved a data file it could not read under this key, or empty.
    [[nodiscard]] const QString& movedAsidePath() const { return m_movedAside; }
    // Where open() kept a damaged data file before dropping any of its bytes,
    // or empty: records behind the damage may be missing from the box.
    [[nodiscard]] const QString& damagedCopyPath() const { return m_damagedCopy; }

    // The name an unreadable data file is kept under: "<file>.unreadable-<UTC time>".
    [[nodiscard]] static QString asidePathFor(const QString& dataPath);
    // The name a damaged data file is kept under: "<file>.damaged-<UTC time>".
    [[nodiscard]] static QString damagedPathFor(const QString& dataPath);

    // Each call appends its frames in one write. On failure the index is as
    // before and BoxError(Io) is thrown. Keys longer than 255 UTF-8 bytes are
    // refused with std::invalid_argument before anything is written.
    void put(const QString& key, const QByteArray& value);
    void putAll(const std::vector<std::pair<QString, QByteArray>>& entries);
    void remove(const QString& key);
    // Empties the box and truncates its data file (after copying it aside
    // when it holds skipped frames).
    void clear();
    // Empties the box and its data file and writes every later value under
    // cipher: the conversion of a plain box, without letting go of its lock.
    void restartEncrypted(const BoxCipher *cipher);
    // Rewrites the data file with only the live frames.
    void compact();

    static constexpr int kCompactDeletedMin = 60;
    static constexpr double kCompactRatio = 0.15;

  private:
    struct Entry {
        QByteArray value;  // empty and not held once released
        std::int64_t offset = 0;
        std::uint32_t length = 0;
        bool held = true;
        bool marked = true;
    };

    // What a load could not read, beyond a torn last frame.
    struct Damage {
        qsizetype bytes = 0;
        int runs = 0;
        qsizetype firstAt = 0;
        bool betweenFrames = false;  // frames that read lie behind some of it
    };

    Box() = default;
    // False when the first frame is whole but fails its checksum, and so does
    // the frame after it: the file belongs to another key and nothing has
    // been read.
    bool load(const Options& options);
    void keepDamagedData(const QByteArray& data, const Damage& damage);
    void moveDataAside(const QString& aside);
    void copyAside(const QByteArray& data);
    void keepSkippedFramesAside();
    void appendFrames(const QByteArray& frames);
    [[nodiscard]] QByteArray valueFrame(const QString& key, const QByteArray& value) const;
    [[nodiscard]] QByteArray deletionFrame(const QString& key) const;
    void compactIfNeeded();
    [[nodiscard]] std::uint32_t seed() const;
    [[nodiscard]] Entry entryFor(QByteArray value, std::int64_t offset, std::uint32_t length) const;
    // The value as held, or read back from its frame.
    [[nodiscard]] QByteArray valueOf(const Entry& entry) const {
        return entry.held ? entry.value : readValue(entry);
    }
    [[nodiscard]] QByteArray readValue(const Entry& entry) const;
    static void release(Entry& entry) {
        entry.value = QByteArray();
        entry.held = false;
    }
    // Decodes the value bytes of a frame into value; gives why it cannot, or null.
    [[nodiscard]] const char *decodeValue(const char *p, const char *end, QByteArray& value) const;

    QString m_dir;
    QString m_name;
    QString m_dataPath;
    const BoxCipher *m_cipher = nullptr;
    Mark m_mark = nullptr;
    bool m_holdValues = true;
    KeyIndex<Entry> m_entries;
    std::map<std::uint32_t, Entry> m_intEntries;
    int m_deleted = 0;
    int m_skipped = 0;
    QString m_movedAside;
    QString m_damagedCopy;
    int m_dataFd = -1;
    int m_lockFd = -1;
    std::int64_t m_writePos = 0;
};
