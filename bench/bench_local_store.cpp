// Opening, writing and compacting the encrypted local store.
#include "core/db/box.h"
#include "core/db/box_cipher.h"
#include "core/db/local_store.h"
#include "core/utils/device_clock.h"
#include "core_main.h"
#include "support/fake_secure_storage.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include "raw_box_read.h"
#include "smoke.h"

namespace {

// Times the encrypted store through opening, counting what waits for sync, writing single records
// and compacting one box. LocalStore is driven through static calls, so a benchmark must configure
// it, wait for init and shut it down before the next can open its own directory. Populated fills a
// directory with records and closes the store again, leaving the files and the keychain to be
// opened under the clock. Steps that only prepare or clean up are done before the loop or with the
// timer paused.
const int kRecords = bench::scaled(50'000);

Json recordPayload(const QString& uuid, int i) {
    // About 600 bytes of JSON, like a task with a note and a checklist.
    Json p = Json::object();
    p["uuid"] = uuid.toStdString();
    // The Persian half makes the title multi-byte UTF-8, so its size in bytes is larger than its
    // count of characters.
    p["title"] = "Record number " + std::to_string(i) + " — طراحی صفحه‌ی اصلی";
    p["note"] = std::string(260, 'n');
    p["project_uuid"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    p["status"] = "todo";
    p["priority"] = "medium";
    p["due_at"] = "2025-03-05T10:00:00.000";
    p["estimate_minutes"] = 90;
    p["checklist"] = Json::array(
        {Json{{"t", "first step"}, {"d", false}}, Json{{"t", "second step"}, {"d", true}}});
    p["attachments"] = Json::array();
    p["created_at"] = "2025-03-01T08:00:00.000Z";
    p["done_at"] = nullptr;
    p["repeat"] = "none";
    return p;
}

// Holds the directory and the keychain together, since the files can be read again only with the
// key kept in that keychain. The directory is deleted with the object, so it has to outlive each
// store opened on it.
struct Populated {
    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();
    Populated() {
        LocalStore::configure(dir.path(), keychain);
        waitForTask(LocalStore::init());
        const auto& collections = LocalStore::collections();
        // Records are dealt out in turn, so the sizes of any two collections differ by one at
        // most.
        for (int i = 0; i < kRecords; ++i) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            LocalStore::put(collections[i % collections.size()], uuid, recordPayload(uuid, i));
        }
        // Closing here means that a benchmark's own init has to read everything back from disk.
        LocalStore::shutdownForTesting();
    }
};

// Filled on the first call and shared from then on. The filling configures LocalStore for itself,
// so call this before configuring a store of your own.
Populated& populated() {
    static Populated p;
    return p;
}

void BM_OpenStore50k(benchmark::State& state) {
    Populated& p = populated();
    for (auto _ : state) {
        LocalStore::configure(p.dir.path(), p.keychain);
        waitForTask(LocalStore::init());
        // Only configure and init are on the clock. The shutdown must still happen in each round,
        // or the next init would not start from a closed store.
        state.PauseTiming();
        LocalStore::shutdownForTesting();
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
}

// The first count of what waits for sync after opening a store of 50,000
// synced records and 20 edited ones: the first save after a start asks it.
void BM_FirstSyncCount50k(benchmark::State& state) {
    // A store of its own, because marking records clean and editing them would change what the
    // benchmarks sharing populated() open. Being static, it is prepared once, however often the
    // library calls this function.
    static const auto synced = [] {
        auto p = std::make_unique<Populated>();
        LocalStore::configure(p->dir.path(), p->keychain);
        waitForTask(LocalStore::init());
        const auto& collections = LocalStore::collections();
        int n = 0;
        for (const QString& c : collections) {
            std::vector<std::pair<QString, std::int64_t>> sent;
            const std::vector<StoredRecord> records = LocalStore::records(c, true);
            // Each uuid is paired with the update time read along with it, which is the form
            // markClean takes.
            for (const StoredRecord& r : records) sent.emplace_back(r.uuid, r.updatedMs);
            LocalStore::markClean(c, sent);
            // The count runs on across collections: 50,000 records give 20 edits, at the 2,500th,
            // the 5,000th and so on. The edits come after markClean, which would otherwise clear
            // them too.
            for (const StoredRecord& r : records)
                if (++n % 2500 == 0) LocalStore::put(c, r.uuid, r.payload);
        }
        LocalStore::shutdownForTesting();
        return p;
    }();
    int waiting = 0;
    for (auto _ : state) {
        // The store is reopened for each round so that every timed call is a first count; a second
        // call on an open store would measure something else.
        state.PauseTiming();
        LocalStore::configure(synced->dir.path(), synced->keychain);
        waitForTask(LocalStore::init());
        state.ResumeTiming();
        waiting = LocalStore::syncCounts();
        state.PauseTiming();
        LocalStore::shutdownForTesting();
        state.ResumeTiming();
    }
    state.counters["waiting"] = waiting;
}

// What opening costs at the least: reading the same files and decrypting the
// same values with OpenSSL, without checksums, decoding or an index.
void BM_RawReadAndDecrypt50k(benchmark::State& state) {
    Populated& p = populated();
    // The keychain holds the key as base64 text, while the raw reader is given the decoded bytes.
    const QByteArray key =
        QByteArray::fromBase64(p.keychain->entries.value(QStringLiteral("hive_key")).toLatin1());
    for (auto _ : state) benchmark::DoNotOptimize(RawBoxRead::readAndDecrypt(p.dir.path(), key));
}

// A second start of a store whose boxes are all empty: the baseline of a
// start that finds nothing to read.
void BM_OpenEmptyStore(benchmark::State& state) {
    QTemporaryDir dir;
    auto keychain = std::make_shared<FakeSecureStorage>();
    LocalStore::configure(dir.path(), keychain);
    waitForTask(LocalStore::init());
    // This untimed first start leaves behind what a new store creates, so the loop sees only later
    // starts.
    LocalStore::shutdownForTesting();
    for (auto _ : state) {
        LocalStore::configure(dir.path(), keychain);
        waitForTask(LocalStore::init());
        state.PauseTiming();
        LocalStore::shutdownForTesting();
        state.ResumeTiming();
    }
}

// The 50,000-record store under a keychain that holds another key: all 14
// boxes are moved aside and the store starts empty. Compare with
// BM_OpenEmptyStore for what moving them aside adds.
void BM_OpenUnderAnotherKey50k(benchmark::State& state) {
    Populated& p = populated();
    const QStringList files = QDir(p.dir.path()).entryList({QStringLiteral("*.hive")});
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh directory for each round, because the opening renames the box files and a used
        // directory would have none left to move.
        auto copy = std::make_unique<QTemporaryDir>();
        for (const QString& name : files) {
            // Hard links: the move aside renames the link, never the original.
            ::link(QFile::encodeName(p.dir.filePath(name)).constData(),
                   QFile::encodeName(copy->filePath(name)).constData());
        }
        auto keychain = std::make_shared<FakeSecureStorage>();
        // The other entries are carried over and only the key is replaced, in the same base64
        // form, so the key is all that differs.
        keychain->entries = p.keychain->entries;
        keychain->entries.insert(QStringLiteral("hive_key"),
                                 QString::fromLatin1(QByteArray(32, '\x77').toBase64()));
        LocalStore::configure(copy->path(), keychain);
        state.ResumeTiming();
        waitForTask(LocalStore::init());
        state.PauseTiming();
        // Guards the measurement: a box that was opened normally, or whose link was not made,
        // leaves the counts unequal. The call does not leave the loop body, so the shutdown below
        // still runs.
        if (LocalStore::keptAside().size() != files.size())
            state.SkipWithError("not all kept aside");
        // The store is closed before its directory goes. Deleting the directory removes only the
        // links, and the shared files keep their data.
        LocalStore::shutdownForTesting();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["boxes"] = double(files.size());
}

void BM_Put(benchmark::State& state) {
    QTemporaryDir dir;
    auto keychain = std::make_shared<FakeSecureStorage>();
    LocalStore::configure(dir.path(), keychain);
    waitForTask(LocalStore::init());
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Json payload = recordPayload(uuid, 1);
    std::vector<QString> uuids;
    // The uuids are made ahead so that the loop times put alone. They are used in turn: the
    // 1,001st put goes to the first uuid again, so from there on records are replaced, not added.
    for (int i = 0; i < 1000; ++i)
        uuids.push_back(QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::size_t i = 0;
    for (auto _ : state) {
        LocalStore::put(QStringLiteral("tasks"), uuids[i++ % uuids.size()], payload);
    }
    LocalStore::shutdownForTesting();
}

void BM_Compact20k(benchmark::State& state) {
    QTemporaryDir dir;
    // The options keep a bare pointer to the cipher, so it is declared before the box and
    // destroyed after it.
    BoxCipher cipher(QByteArray(32, '\x11'));
    Box::Options o;
    o.cipher = &cipher;
    auto box = Box::open(dir.path(), QStringLiteral("col_tasks"), o);
    const std::string value = recordPayload(QStringLiteral("x"), 1).dump();
    std::vector<std::pair<QString, QByteArray>> entries;
    for (int i = 0; i < bench::scaled(20'000); ++i) {
        entries.emplace_back(QUuid::createUuid().toString(QUuid::WithoutBraces),
                             QByteArray::fromStdString(value));
    }
    box->putAll(entries);
    // Every uuid was written once, so each pass finds the same live entries and no replaced ones
    // to drop.
    for (auto _ : state) box->compact();
    state.counters["bytes"] = double(box->fileSize());
}

}  // namespace

// The iteration counts are fixed because the untimed work around each round is heavy, and the
// library would otherwise pick a count from the timed part alone.
BENCHMARK(BM_OpenStore50k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawReadAndDecrypt50k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenUnderAnotherKey50k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstSyncCount50k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Put)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Compact20k)->Unit(benchmark::kMillisecond)->Iterations(5);

KORVALT_CORE_BENCHMARK_MAIN()
