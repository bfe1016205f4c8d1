/*
 * Keeps records and settings in encrypted boxes, one per collection plus one for settings, behind
 * static functions that share one process-wide state. init() has to finish first: it gets the key
 * from the keychain, opens the boxes, converts plain ones through a backup file and purges keys
 * that are not uuids. Local edits go through put() and softDelete(), which stamp a record and mark
 * it for sync; dirtyRecords() hands out what waits, markClean() settles what was sent, and the
 * apply functions bring in the remote side. These writes also keep a cached count of waiting
 * records in step.
 */
#include "core/db/local_store.h"
#include "core/db/store_write_failure.h"

#include "core/db/box.h"
#include "core/db/box_cipher.h"
#include "core/db/data_directory.h"
#include "core/db/settings_keys.h"
#include "core/db/store_backup_io.h"
#include "core/db/trusted_clock.h"
#include "core/models/record_view.h"
#include "core/platform/secure_storage.h"
#include "core/utils/logging.h"

#include <QCoroTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Under another entry name init() would find no key, treat it as lost and mint a new one that
// cannot read the existing boxes.
const QString kKeyEntry = QStringLiteral("hive_key");
// Holds a JSON array of box names. A box missing from it is tried as plain first, then opened
// encrypted and listed again.
const QString kMigratedEntry = QStringLiteral("hive_encrypted_boxes");

struct StoreState {
    QString dir;
    std::shared_ptr<SecureStorage> secure;
    // Boxes are opened with a raw pointer to this cipher, so it may be replaced only while no box
    // is open. Being declared before the boxes, it is also destroyed after them.
    std::unique_ptr<BoxCipher> cipher;
    QStringList migrated;  // in order of conversion
    // A box enters the map only once it has opened, so an init() repeated after a failure skips
    // the names it finds here.
    std::map<QString, std::unique_ptr<Box>> boxes;
    // Records waiting for sync per collection, kept in step with every write
    // here; a collection missing from the map is counted from its box first.
    std::map<QString, int> waiting;
    // What init() reads each box's data file into, while it opens them.
    QByteArray readBuffer;
    QStringList keptAside;    // files moved or copied aside during this run
    qsizetype announced = 0;  // how many of them the debug line and the notice covered
    bool noticePending = false;
};

// Built on first use, so it does not depend on the order in which static objects elsewhere are
// constructed.
StoreState& state() {
    static StoreState s;
    return s;
}

Box& openBoxNamed(const QString& name) {
    auto it = state().boxes.find(name);
    if (it == state().boxes.end()) {
        throw std::logic_error("the box " + name.toStdString() + " is not open");
    }
    return *it->second;
}

// The bytes are copied, so the string may go away at once.
QByteArray toUtf8(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A record that does not decode is logged and left out, so the rest of its collection stays
// usable. Callers get the same nullopt as for a record that is not there.
std::optional<StoredRecord> decodeStored(const QString& collection, const QByteArray& text) {
    try {
        return StoredRecord::decode(text.constData(), std::size_t(text.size()));
    } catch (const std::exception& e) {
        qCDebug(lcStore).noquote()
            << "skipping an unreadable record in" << collection << ":" << e.what();
        return std::nullopt;
    }
}

// Each record of a collection that waits for sync. Envelopes that say they
// are clean or blocked are passed over without reading them (the box marked
// them as they were written or read).
template <class F>
void forEachWaiting(const QString& collection, F&& f) {
    // The mark is only a first sieve that spares decoding; isWaiting() on the decoded record
    // decides.
    LocalStore::box(collection).forEachMarked([&](const QString&, const QByteArray& value) {
        if (auto r = decodeStored(collection, value); r && r->isWaiting()) f(std::move(*r));
    });
}

// How a collection's box is opened beside its cipher: it marks what may wait.
void markWaiting(Box::Options& options, const QString& name) {
    // Settings are bare text, not record envelopes, so mayWait() has nothing to judge in their
    // box.
    if (name != LocalStore::settingsBox()) options.mark = &StoredRecord::mayWait;
    options.readBuffer = &state().readBuffer;
}

// Room in the read buffer for the largest data file among the boxes to open.
void reserveReadBuffer(const QStringList& names) {
    StoreState& s = state();
    qint64 largest = 0;
    for (const QString& name : names) {
        if (s.boxes.count(name)) continue;
        struct stat st;
        const QString path = s.dir + QLatin1Char('/') + name.toLower() + QStringLiteral(".hive");
        // A file that cannot be examined, such as one not created yet, adds nothing. With files of
        // 3, 40 and 1 MB the buffer gets 40 MB once instead of growing from box to box.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            largest = std::max<qint64>(largest, st.st_size);
    }
    s.readBuffer.reserve(qsizetype(largest));
}

// A write turned a record that was waiting (or not) into one that is (or not).
void noteWaiting(const QString& collection, bool before, bool after) {
    // With 4 waiting, cleaning one of them (true to false) leaves 3, while editing it again before
    // it is sent (true to true) leaves 4. A collection not counted yet is left alone, because its
    // first count will read the box as it is by then.
    if (before == after) return;
    const auto it = state().waiting.find(collection);
    if (it != state().waiting.end()) it->second += after ? 1 : -1;
}

bool waits(const std::optional<StoredRecord>& r) {
    return r && r->isWaiting();
}

QStringList allBoxNames() {
    QStringList all{LocalStore::settingsBox()};
    for (const QString& c : LocalStore::collections()) all.append(LocalStore::boxNameFor(c));
    return all;
}

// A box whose records may not all be here: its file under another key, or a
// damaged one, was kept aside.
void noteMovedAside(const Box& box) {
    for (const QString& path : {box.movedAsidePath(), box.damagedCopyPath()}) {
        if (!path.isEmpty()) state().keptAside.append(path);
    }
}

// Keeps a backup file that cannot be merged whole, so none of its entries is lost.
void keepBackupAside(const QString& name) {
    const QString path = StoreBackupIo::pathFor(name);
    const QString aside = Box::asidePathFor(path);
    // QFile::rename() does not overwrite an existing file. On failure the backup keeps its name,
    // so the next openEncrypted() of this box reads it again.
    if (!QFile::rename(path, aside)) {
        qCDebug(lcStore).noquote()
            << "cannot keep the backup of" << name << "aside; it stays as" << path;
        return;
    }
    // The backup holds the entries as plain JSON, outside the box's encryption, so only the owner
    // may read it.
    QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
    qCDebug(lcStore).noquote() << "kept the backup of" << name << "as" << aside;
}

// Waits without blocking the thread: the coroutine is suspended and the event loop runs on until
// the timer fires.
QCoro::Task<void> pause(std::chrono::milliseconds ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await qCoro(timer).waitForTimeout();
}

}  // namespace

const QStringList& LocalStore::collections() {
    // init(), syncCounts(), the purge and clearAllData() all walk this list, and box() refuses
    // names outside it. A name added here therefore gets a box of its own at the next init().
    static const QStringList names = {
        QStringLiteral("clients"),           QStringLiteral("projects"),
        QStringLiteral("milestones"),        QStringLiteral("tasks"),
        QStringLiteral("time_entries"),      QStringLiteral("invoices"),
        QStringLiteral("payment_records"),   QStringLiteral("notes"),
        QStringLiteral("scope_changes"),     QStringLiteral("expenses"),
        QStringLiteral("ledger_entries"),    QStringLiteral("ledger_rules"),
        QStringLiteral("project_templates"),
    };
    return names;
}

const QString& LocalStore::settingsBox() {
    static const QString name = QStringLiteral("kl_settings");
    return name;
}

// Call this before init(), which fills in the platform's defaults only for what is still unset
// here.
void LocalStore::configure(const QString& dataDir, std::shared_ptr<SecureStorage> secure) {
    state().dir = dataDir;
    state().secure = std::move(secure);
}

bool LocalStore::isOpen() {
    // The 13 collections and the settings box make 14 entries.
    return state().boxes.size() == std::size_t(collections().size() + 1);
}

QString LocalStore::dataDir() {
    return state().dir;
}

// May be called again after it threw: open boxes are kept, the list of converted ones is read
// afresh, and only what is still closed gets opened.
QCoro::Task<void> LocalStore::init() {
    StoreState& s = state();
    if (s.dir.isEmpty()) s.dir = DataDirectory::path();
    if (!s.secure)
        s.secure = std::make_shared<KeychainSecureStorage>(DataDirectory::keychainService(s.dir));
    DataDirectory::ensure(s.dir);
    StoreBackupIo::init(s.dir);

    // A keychain that cannot answer (locked, prompt dismissed) throws here,
    // so no key is minted over one that merely could not be read.
    std::optional<QString> keyText = co_await s.secure->read(kKeyEntry);
    if (!keyText) {
        // Boxes written under the lost key go aside before a new key exists,
        // so no opening under the new key can ever touch them.
        for (const QString& name : allBoxNames()) {
            if (s.boxes.count(name)) continue;
            // Opened without a cipher, and closed again at the end of this statement, before the
            // real opening further down.
            noteMovedAside(*Box::open(s.dir, name, {}));
        }
        QByteArray fresh(BoxCipher::kKeySize, Qt::Uninitialized);
        // The system generator draws from the operating system's cryptographic source. It fills
        // whole 32-bit words, so the key size must be a multiple of 4: 32 bytes are 8 words.
        QRandomGenerator::system()->generate(
            reinterpret_cast<quint32 *>(fresh.data()),
            reinterpret_cast<quint32 *>(fresh.data() + fresh.size()));
        keyText = QString::fromLatin1(fresh.toBase64());
        // The key is stored before any box is opened with it. If this write throws, nothing has
        // been encrypted under a key that nobody kept.
        co_await s.secure->write(kKeyEntry, *keyText);
    }
    // The strict option matters: by default the decoder skips characters that are not base64 and
    // would yield some other key without an error.
    const auto decoded = QByteArray::fromBase64Encoding(keyText->toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw std::runtime_error("the stored box key is not base64 text");
    if (decoded.decoded.size() != BoxCipher::kKeySize) {
        throw std::runtime_error("the stored box key has " +
                                 std::to_string(decoded.decoded.size()) + " bytes instead of 32");
    }
    // Boxes opened by an earlier, failed attempt keep the cipher they were opened with.
    if (!s.cipher || s.boxes.empty()) s.cipher = std::make_unique<BoxCipher>(decoded.decoded);

    s.migrated.clear();
    if (const auto list = co_await s.secure->read(kMigratedEntry)) {
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // array either, so both cases end in the error below.
        Json parsed = Json::parse(list->toStdString(), nullptr, false);
        if (!parsed.is_array())
            throw std::runtime_error("hive_encrypted_boxes is not a JSON array");
        for (const auto& name : parsed) {
            if (!name.is_string())
                throw std::runtime_error("hive_encrypted_boxes holds a non-text value");
            s.migrated.append(QString::fromStdString(name.get<std::string>()));
        }
    }

    {
        reserveReadBuffer(allBoxNames());
        // The guard frees the buffer on every way out, also when opening a box throws, so the size
        // of the largest file is not held for the whole run.
        const auto letGo = qScopeGuard([&s] { s.readBuffer = QByteArray(); });
        for (const QString& name : allBoxNames()) {
            if (s.boxes.count(name)) continue;
            co_await openBox(name);
        }
    }
    // Only files added since the last announcement count: with 2 announced and 3 in the list,
    // mid(2) names just the third.
    if (s.keptAside.size() > s.announced) {
        qCDebug(lcStore).noquote() << "local data that did not open whole was kept aside:"
                                   << s.keptAside.mid(s.announced).join(QStringLiteral(", "));
        s.announced = s.keptAside.size();
        // Records are missing here; the next sync must bring the account's copy back whole.
        setSetting(SettingsKeys::key(SettingsKeys::syncCursor), std::nullopt);
        s.noticePending = true;
    }
    purgeInvalidUuids();
}

// Opens one box and leaves it encrypted, whatever state it was found in. A listed box goes
// straight to openEncrypted(); others are tried as plain and, when that works, converted.
QCoro::Task<void> LocalStore::openBox(const QString& name) {
    StoreState& s = state();
    if (s.migrated.contains(name)) {
        co_await openEncrypted(name);
        co_return;
    }

    Box::Options plain;
    plain.encryptedProbe = s.cipher.get();
    markWaiting(plain, name);
    std::unique_ptr<Box> box;
    // At most two tries: a first failure of an unspecific kind is followed by a short pause and
    // one more attempt, a second one falls through to the encrypted opening.
    for (int attempt = 0; attempt < 2 && !box; ++attempt) {
        bool retry = false;
        try {
            box = Box::open(s.dir, name, plain);
        } catch (const BoxError& e) {
            // A locked box says nothing about its format, so neither a retry nor the encrypted
            // path is tried and init() fails.
            if (e.kind() == BoxError::Kind::Locked) throw;
            if (e.kind() == BoxError::Kind::LooksEncrypted) break;
            qCDebug(lcStore).noquote() << "opening" << name << "as plain failed:" << e.what();
            retry = attempt == 0;
        }
        // The pause stands outside the handler because C++ does not allow co_await inside a catch
        // block.
        if (retry) co_await pause(150ms);
    }
    if (box) noteMovedAside(*box);
    if (!box) {
        // Either already encrypted (the keychain lost its list) or unreadable as plain.
        co_await openEncrypted(name);
        // Listed only after the encrypted opening succeeded; if that throws, the next start tries
        // the box as plain again.
        co_await markMigrated(name);
        co_return;
    }

    std::vector<std::pair<QString, QByteArray>> entries;
    entries.reserve(std::size_t(box->size()));
    box->forEach(
        [&](const QString& key, const QByteArray& value) { entries.emplace_back(key, value); });
    const bool backup = name != settingsBox() && !entries.empty();
    // From here the order carries the conversion: backup, list, restart, refill, then the backup
    // goes. If it stops after the listing, the next start takes the encrypted path and merges the
    // backup; if it stops before, the box is still plain and the conversion starts over.
    if (backup) {
        Json m = Json::object();
        for (const auto& [key, value] : entries) m[key.toStdString()] = value.toStdString();
        StoreBackupIo::write(name, toUtf8(m.dump()));
    }
    // When the keychain refuses this write the exception leaves the plain frames untouched.
    co_await markMigrated(name);
    // The plain frames go, the entries come back encrypted, all under our lock.
    box->restartEncrypted(s.cipher.get());
    box->putAll(entries);
    // Removed only after putAll() returned, since until then the backup may be the one full copy
    // on disk.
    if (backup) StoreBackupIo::remove(name);
    s.boxes[name] = std::move(box);
}

// Opens a box under the cipher and finishes a conversion that was cut short, by merging a backup
// left beside it. The box joins the state only at the end, so a failed merge leaves it closed and
// the next init() repeats the work.
QCoro::Task<void> LocalStore::openEncrypted(const QString& name) {
    StoreState& s = state();
    Box::Options options;
    options.cipher = s.cipher.get();
    markWaiting(options, name);
    std::unique_ptr<Box> box = Box::open(s.dir, name, options);
    noteMovedAside(*box);

    std::optional<QByteArray> backup;
    try {
        backup = StoreBackupIo::read(name);
    } catch (const std::exception& e) {
        qCDebug(lcStore).noquote() << "cannot read the backup of" << name << ":" << e.what();
        keepBackupAside(name);
    }
    if (backup) {
        Json parsed =
            Json::parse(backup->constData(), backup->constData() + backup->size(), nullptr, false);
        // Covers malformed text too, which the parser returns as a discarded value rather than
        // throwing.
        if (!parsed.is_object()) {
            qCDebug(lcStore).noquote() << "the backup of" << name << "is not a JSON object";
            keepBackupAside(name);
        } else {
            // Entries that cannot be stored are skipped; the file then stays aside.
            std::vector<std::pair<QString, QByteArray>> missing;
            bool unusable = false;
            for (const auto& [key, value] : parsed.items()) {
                // The size counts UTF-8 bytes, not characters: 200 characters of two bytes each
                // make 400 and are skipped.
                if (!value.is_string() || key.size() > 255) {
                    qCDebug(lcStore).noquote()
                        << "skipping an unusable entry in the backup of" << name;
                    unusable = true;
                    continue;
                }
                const QString k = QString::fromStdString(key);
                // What the box already holds wins, because it may have been written after the
                // backup was made. It also makes a repeated merge harmless.
                if (!box->contains(k)) missing.emplace_back(k, toUtf8(value.get<std::string>()));
            }
            // A failed write keeps the backup for the next start and fails this one.
            box->putAll(missing);
            if (unusable) {
                keepBackupAside(name);
            } else {
                try {
                    StoreBackupIo::remove(name);
                } catch (const std::exception& e) {
                    // A backup that cannot be removed does not stop the start; its entries are in
                    // the box by now, and the next merge will find them there.
                    qCDebug(lcStore).noquote() << e.what();
                }
            }
        }
    }
    s.boxes[name] = std::move(box);
    co_return;
}

// Writes the whole list each time, even when the name was already in it, so a call repeated after
// a failed keychain write still gets the name stored.
QCoro::Task<void> LocalStore::markMigrated(const QString& name) {
    StoreState& s = state();
    if (!s.migrated.contains(name)) s.migrated.append(name);
    Json list = Json::array();
    for (const QString& n : s.migrated) list.push_back(n.toStdString());
    co_await s.secure->write(kMigratedEntry, QString::fromStdString(list.dump()));
}

void LocalStore::shutdownForTesting() {
    StoreState& s = state();
    // The boxes go before the cipher they were given a pointer to.
    s.boxes.clear();
    s.waiting.clear();
    s.cipher.reset();
    s.migrated.clear();
    s.secure.reset();
    s.dir.clear();
    s.keptAside.clear();
    s.announced = 0;
    s.noticePending = false;
}

QStringList LocalStore::keptAside() {
    return state().keptAside;
}

// Answers true once per batch of files; the flag comes back only when init() finds more.
bool LocalStore::takeKeptAsideNotice() {
    return std::exchange(state().noticePending, false);
}

std::optional<QString> LocalStore::getSetting(const QString& key) {
    const QByteArray value = openBoxNamed(settingsBox()).get(key);
    // Null means the key is absent; a value that is empty but not null is returned as empty text.
    if (value.isNull()) return std::nullopt;
    return QString::fromUtf8(value);
}

void LocalStore::setSetting(const QString& key, const std::optional<QString>& value) {
    Box& box = openBoxNamed(settingsBox());
    if (value) {
        box.put(key, value->toUtf8());
    } else {
        box.remove(key);
    }
}

QStringList LocalStore::settingKeys() {
    return openBoxNamed(settingsBox()).keys();
}

Box& LocalStore::box(const QString& collection) {
    // The settings box is not among the collections, so it cannot be reached from here and record
    // functions never write into it.
    if (!collections().contains(collection)) {
        throw std::invalid_argument("unknown collection " + collection.toStdString());
    }
    return openBoxNamed(boxNameFor(collection));
}

// Returns decoded copies, so changing them does not touch the box. Reserving the box's size is an
// upper bound, as deleted and unreadable records drop out.
std::vector<StoredRecord> LocalStore::records(const QString& collection, bool includeDeleted) {
    std::vector<StoredRecord> out;
    const Box& b = box(collection);
    out.reserve(std::size_t(b.size()));
    b.forEach([&](const QString&, const QByteArray& value) {
        if (auto r = decodeStored(collection, value); r && (includeDeleted || !r->deleted)) {
            out.push_back(std::move(*r));
        }
    });
    return out;
}

// Gives nullopt both for a missing record and for one that does not decode. A put() over an
// unreadable record therefore stamps it as if it were new.
std::optional<StoredRecord> LocalStore::record(const QString& collection, const QString& uuid) {
    const QByteArray value = box(collection).get(uuid);
    if (value.isNull()) return std::nullopt;
    return decodeStored(collection, value);
}

std::vector<StoredRecord> LocalStore::dirtyRecords(const QString& collection) {
    std::vector<StoredRecord> out;
    // Nothing waits here: no need to decode the whole box.
    if (const auto it = state().waiting.find(collection);
        it != state().waiting.end() && it->second == 0)
        return out;
    // Deleted records are included, since a deletion has to reach the server as well.
    forEachWaiting(collection, [&out](StoredRecord&& r) { out.push_back(std::move(r)); });
    return out;
}

// Keeps the stamps of one record strictly rising even when the clock stands still or goes back:
// after 1000, a clock at 990 or at 1000 gives 1001, and one at 1005 gives 1005. The apply
// functions and markClean() tell versions apart by this number alone.
std::int64_t LocalStore::stampFor(const std::optional<StoredRecord>& previous) {
    const std::int64_t now = TrustedClock::nowMs();
    const std::int64_t prev = previous ? previous->updatedMs : 0;
    return now > prev ? now : prev + 1;
}

namespace {

int s_writesUntilFailure = 0;

// With n = 3 two counted writes pass and the third throws; the counter is then 0 and later writes
// pass again. It is called before anything is read or changed, so a failure leaves the record as
// it was.
void countWrite() {
    if (s_writesUntilFailure <= 0) return;
    if (--s_writesUntilFailure == 0) throw std::runtime_error("injected write failure");
}

}  // namespace

void failStoreWriteForTesting(int n) {
    s_writesUntilFailure = n;
}

void LocalStore::put(const QString& collection, const QString& uuid, const Json& payload) {
    countWrite();
    if (!payload.is_object()) throw std::invalid_argument("a record payload must be a JSON object");
    // Read for its stamp and for whether it was waiting; the payload is replaced whole, not
    // merged.
    const auto previous = record(collection, uuid);
    StoredRecord r{uuid, payload, stampFor(previous), false, true, false};
    box(collection).put(uuid, toUtf8(r.encode()));
    // Counted after the write, so a put that throws leaves the count matching the box.
    noteWaiting(collection, waits(previous), true);
}

// The record stays in the box with its payload, marked deleted and newly stamped, so that sync can
// pass the deletion on. An unknown uuid is ignored.
void LocalStore::softDelete(const QString& collection, const QString& uuid) {
    countWrite();
    const auto previous = record(collection, uuid);
    if (!previous) return;
    const StoredRecord r = previous->copyWith(stampFor(previous), true, true);
    box(collection).put(uuid, toUtf8(r.encode()));
    // Asked of the record rather than assumed true, because copyWith() is not given the last flag,
    // which put() resets.
    noteWaiting(collection, waits(previous), r.isWaiting());
}

bool LocalStore::applyRemote(const QString& collection, const QString& uuid, const Json& payload,
                             std::int64_t updatedMs, bool deleted) {
    if (!payload.is_object()) throw std::invalid_argument("a record payload must be a JSON object");
    const auto local = record(collection, uuid);
    // Equal stamps keep the local record: with 500 stored, a remote 500 is refused and 501
    // replaces it, even if the local one was still waiting.
    if (local && local->updatedMs >= updatedMs) return false;
    box(collection)
        .put(uuid, toUtf8(StoredRecord::encode(uuid, payload, updatedMs, deleted, false, false)));
    noteWaiting(collection, waits(local), false);
    return true;
}

// Follows the rules of applyRemote() but takes the payload as text, which spares building a JSON
// tree in the usual case. Returns the bytes it stored, or a null array when the local record was
// kept.
QByteArray LocalStore::applyRemoteText(const QString& collection, const QString& uuid,
                                       const RecordValue& payload, std::int64_t updatedMs,
                                       bool deleted) {
    if (payload.kind != RecordValue::Kind::Object)
        throw std::invalid_argument("a record payload must be a JSON object");
    const auto local = record(collection, uuid);
    if (local && local->updatedMs >= updatedMs) return {};
    std::string text;
    if (!StoredRecord::encode(text, uuid, payload, updatedMs, deleted, false, false)) {
        // What only the parsed tree writes exactly goes through the parser.
        text =
            StoredRecord::encode(uuid, Json::parse(payload.text), updatedMs, deleted, false, false);
    }
    QByteArray value = toUtf8(text);
    box(collection).put(uuid, value);
    noteWaiting(collection, waits(local), false);
    return value;
}

// Takes the server's version in place of one that was sent, provided the record has not changed
// since. For a sent stamp of 700, an answer at 700 or later is stored, one at 699 is refused, and
// so is any answer once a local edit has moved the stamp to 701.
bool LocalStore::applySuperseded(const QString& collection, const QString& uuid,
                                 const Json& payload, std::int64_t updatedMs, bool deleted,
                                 std::int64_t sentStamp) {
    if (!payload.is_object()) throw std::invalid_argument("a record payload must be a JSON object");
    const auto local = record(collection, uuid);
    if (!local || local->updatedMs != sentStamp || updatedMs < local->updatedMs) return false;
    const StoredRecord r{uuid, payload, updatedMs, deleted, false, false};
    // An identical record needs no write, and false tells the caller that nothing changed.
    if (r == *local) return false;
    box(collection).put(uuid, toUtf8(r.encode()));
    noteWaiting(collection, waits(local), false);
    return true;
}

void LocalStore::markClean(const QString& collection,
                           const std::vector<std::pair<QString, std::int64_t>>& sent) {
    Box& b = box(collection);
    for (const auto& [uuid, stamp] : sent) {
        const auto stored = record(collection, uuid);
        // A record edited while it was being sent has a newer stamp and goes on waiting, so that
        // edit is not lost to sync.
        if (!stored || stored->updatedMs != stamp) continue;
        b.put(uuid, toUtf8(stored->copyWith(std::nullopt, std::nullopt, false).encode()));
        noteWaiting(collection, waits(stored), false);
    }
}

// The first call reads the marked records of each collection; later calls only add up the cached
// numbers that noteWaiting() maintains.
int LocalStore::syncCounts() {
    int count = 0;
    for (const QString& c : collections()) {
        auto it = state().waiting.find(c);
        if (it == state().waiting.end()) {
            int n = 0;
            forEachWaiting(c, [&n](StoredRecord&&) { ++n; });
            it = state().waiting.emplace(c, n).first;
        }
        count += it->second;
    }
    return count;
}

bool LocalStore::isSyncableUuid(const QString& key) {
    // The anchors take in the whole text; a closing dollar sign would also accept a newline after
    // the uuid. Only the 8-4-4-4-12 shape is checked, in either letter case, not the version
    // digits.
    static const QRegularExpression shape(
        QStringLiteral("\\A[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return shape.match(key).hasMatch();
}

int LocalStore::purgeInvalidUuids() {
    if (getSetting(SettingsKeys::key(SettingsKeys::uuidPurgeDone)) == QStringLiteral("1")) return 0;
    int removed = 0;
    for (const QString& c : collections()) {
        Box& b = box(c);
        for (const QString& key : b.keys()) {
            if (isSyncableUuid(key)) continue;
            b.remove(key);
            // The removed entry may have been waiting, so the count is dropped and the next
            // syncCounts() takes it from the box again.
            state().waiting.erase(c);
            ++removed;
        }
    }
    // Set last, so a purge that was interrupted runs again at the next start; keys already removed
    // are simply not found.
    setSetting(SettingsKeys::key(SettingsKeys::uuidPurgeDone), QStringLiteral("1"));
    return removed;
}

// Empties the collections only; the settings box, with the sync cursor and the purge flag, stays
// as it is.
void LocalStore::clearAllData() {
    for (const QString& c : collections()) {
        box(c).clear();
        // An empty box has a known count of zero, which spares the next syncCounts() a pass over
        // it.
        state().waiting[c] = 0;
    }
}
