// The notes screen's C++ over 10,000 Persian notes with 2,000-character
// bodies: the sort with a two-word search, and the rebuild after one saved
// note (which must move one row, not reset the list).
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "features/notes/notes_presenter.h"
#include "screen_scroll.h"
#include "smoke.h"
#include "support/qml_test_env.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "work_ahead.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

const int kNotes = bench::scaled(10'000);
constexpr int kBodyLength = 2'000;

const QStringList kWords = {
    u"طراحی"_qs, u"صفحه"_qs,    u"اصلی"_qs,     u"وب‌سایت"_qs, u"فروشگاه"_qs, u"مشتری"_qs,
    u"پروژه"_qs, u"فاکتور"_qs,  u"پشتیبانی"_qs, u"گزارش"_qs,           u"جلسه"_qs,    u"لوگو"_qs,
    u"تماس"_qs,  u"قرارداد"_qs, u"هزینه"_qs,    u"تحویل"_qs,           u"بازبینی"_qs, u"رنگ"_qs,
};

QString text(QRandomGenerator& random, int length) {
    QString out;
    while (out.size() < length) {
        if (!out.isEmpty()) out += random.bounded(12) == 0 ? u'\n' : u' ';
        out += kWords.at(int(random.bounded(quint32(kWords.size()))));
    }
    return out.left(length);
}

QString uuid(int i) {
    return QStringLiteral("00000007-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

struct World {
    StoreFixture store;
    std::unique_ptr<NotesPresenter> notes;

    World() {
        store.open();
        QRandomGenerator random(23);
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kNotes; ++i) {
            NoteItem n;
            n.uuid = uuid(i);
            n.title = text(random, 30);
            n.body = text(random, kBodyLength);
            n.pinned = i % 20 == 0;
            n.updatedAt = now.addSecs(-qint64(i) * 600);
            LocalStore::put(u"notes"_qs, n.uuid, n.toMap());
        }
        reloadAllRepos();
        notes = std::make_unique<NotesPresenter>();
    }
};

World& world() {
    static World w;
    return w;
}

// Two two-word queries in turn, after their search texts were first made.
void BM_SortAndTwoWordSearch(benchmark::State& state) {
    auto& notes = *world().notes;
    notes.setQuery(u"فاکتور مشتری"_qs);
    int i = 0;
    for (auto _ : state) notes.setQuery(++i % 2 ? u"طراحی لوگو"_qs : u"فاکتور مشتری"_qs);
    state.counters["rows"] = notes.notes()->count();
    notes.setQuery({});
}
BENCHMARK(BM_SortAndTwoWordSearch)->Unit(benchmark::kMillisecond);

// The first search of a screen also makes every note's search text.
void BM_FirstSearchOfAScreen(benchmark::State& state) {
    world();
    bench::firstSearch<NotesPresenter>(state, u"طراحی لوگو"_qs, false);
}
BENCHMARK(BM_FirstSearchOfAScreen)->Unit(benchmark::kMillisecond);

// The first search of a screen whose search texts were made ahead, between
// frames, as the app does after showing the notes.
void BM_FirstSearchAfterWorkAhead(benchmark::State& state) {
    world();
    bench::firstSearch<NotesPresenter>(state, u"طراحی لوگو"_qs, true);
}
BENCHMARK(BM_FirstSearchAfterWorkAhead)->Unit(benchmark::kMillisecond);

// The work ahead itself, in the app's slices: all of it, how many slices and
// the longest.
void BM_WorkAheadInSlices(benchmark::State& state) {
    world();
    bench::workAheadInSlices<NotesPresenter>(state, [](auto& screen, QDeadlineTimer deadline) {
        return screen.notes()->prepareSearch(deadline);
    });
}
BENCHMARK(BM_WorkAheadInSlices)->Unit(benchmark::kMillisecond);

void BM_SortWithoutQuery(benchmark::State& state) {
    auto& notes = *world().notes;
    for (auto _ : state) emit notesRepoProvider().itemsChanged();
    benchmark::DoNotOptimize(notes.notes()->count());
}
BENCHMARK(BM_SortWithoutQuery)->Unit(benchmark::kMillisecond);

// One note saved (it moves to the top): the rebuild alone, the repository's
// store write left out.
void BM_RebuildAfterOneSavedNote(benchmark::State& state) {
    auto& notes = *world().notes;
    int resets = 0;
    int moves = 0;
    const auto r =
        QObject::connect(notes.notes(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const auto m =
        QObject::connect(notes.notes(), &QAbstractItemModel::rowsMoved, [&moves] { ++moves; });
    const auto& stored = notesRepoProvider().items();
    NoteItem note = stored[4321 % stored.size()];
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        note.body = QStringLiteral("ویرایش %1").arg(++i) + note.body.mid(12);
        note.updatedAt = QDateTime::currentDateTime().addSecs(i);
        {
            const QSignalBlocker quiet(&notesRepoProvider());
            notesRepoProvider().save(note);
        }
        state.ResumeTiming();
        emit notesRepoProvider().itemsChanged();
    }
    QObject::disconnect(r);
    QObject::disconnect(m);
    state.counters["resets"] = resets;
    state.counters["moves_per_save"] = double(moves) / double(state.iterations());
}
BENCHMARK(BM_RebuildAfterOneSavedNote)->Unit(benchmark::kMillisecond);

// The notes page over all 10,000 cards, scrolled by about two cards a
// frame: each iteration moves the list and renders one frame.
void BM_ScrollTenThousandCards(benchmark::State& state) {
    world();
    prepareQmlTestEnvironment();
    bench::scrollScreen(state, QStringLiteral("Korvalt.Notes"), QStringLiteral("NotesScreen"), 480,
                        QStringLiteral("notesList"), 230);
}
BENCHMARK(BM_ScrollTenThousandCards)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    localizationProvider().init();
    localizationProvider().setLanguage(u"fa"_qs);
    benchmark::Initialize(&argc, argv);
    const int status = bench::runBenchmarks();
    world().notes.reset();
    return status;
}
