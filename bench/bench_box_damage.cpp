// Opening a box whose data file is damaged: the scan for the next frame that
// checks must stay linear in the file's size, whatever the damaged bytes say.
#include "core/db/box.h"
#include "core/db/box_cipher.h"
#include "core_main.h"
#include "smoke.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QByteArray kKey(32, '\x11');

// The data file of a box of n records of about 600 bytes.
QByteArray boxFile(int n) {
    QTemporaryDir dir;
    BoxCipher cipher(kKey);
    Box::Options o;
    o.cipher = &cipher;
    auto box = Box::open(dir.path(), QStringLiteral("col_tasks"), o);
    std::vector<std::pair<QString, QByteArray>> entries;
    for (int i = 0; i < n; ++i) {
        entries.emplace_back(QUuid::createUuid().toString(QUuid::WithoutBraces),
                             QByteArray(600, char('a' + i % 26)));
    }
    box->putAll(entries);
    box.reset();
    QFile f(dir.filePath(QStringLiteral("col_tasks.hive")));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Opens a box over `bytes` in a fresh directory, once per iteration.
void openEach(benchmark::State& state, const QByteArray& bytes) {
    BoxCipher cipher(kKey);
    Box::Options o;
    o.cipher = &cipher;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        {
            QFile f(dir.filePath(QStringLiteral("col_tasks.hive")));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        state.ResumeTiming();
        auto box = Box::open(dir.path(), QStringLiteral("col_tasks"), o);
        benchmark::DoNotOptimize(box->size());
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
    state.counters["MiB"] = double(bytes.size()) / (1 << 20);
}

// 20,000 records, undamaged: the baseline.
void BM_OpenWholeBox20k(benchmark::State& state) {
    static const QByteArray file = boxFile(bench::scaled(20'000));
    openEach(state, file);
}

// The same box with one bit of its first frame's length flipped: a copy is
// kept, the rest is read past the first frame and written again.
void BM_OpenBoxDamagedAtItsStart20k(benchmark::State& state) {
    static const QByteArray file = [] {
        QByteArray f = boxFile(bench::scaled(20'000));
        f[3] = char(f[3] ^ 0x40);
        return f;
    }();
    openEach(state, file);
}

// A few records followed by N MiB of random bytes.
void BM_OpenBoxWithJunkTail(benchmark::State& state) {
    QByteArray file = boxFile(10);
    std::mt19937 random(7);
    QByteArray junk(qsizetype(state.range(0)) << 20, Qt::Uninitialized);
    for (char& c : junk) c = char(random() & 0xff);
    openEach(state, file + junk);
}

// A few records followed by N MiB crafted so that a quarter to a half of the
// offsets read as the header of a frame of 4 KiB or 1 MiB: each is checked
// once, never read whole, so the time grows with the candidates, not with
// the lengths they state.
void BM_OpenBoxWithCraftedTail(benchmark::State& state) {
    QByteArray file = boxFile(10);
    QByteArray crafted;
    const qsizetype size = qsizetype(state.range(0)) << 20;
    crafted.reserve(size);
    while (crafted.size() < size) crafted.append("\x00\x10\x00\x00", 4);
    openEach(state, file + crafted);
}

}  // namespace

BENCHMARK(BM_OpenWholeBox20k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenBoxDamagedAtItsStart20k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenBoxWithJunkTail)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenBoxWithCraftedTail)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

KORVALT_CORE_BENCHMARK_MAIN()
