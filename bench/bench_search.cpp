// Filtering a list of 10,000 records with a two-token Persian query, as the
// projects and tasks lists do on every rebuild.
#include "core/utils/search_query.h"
#include "smoke.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kRecords = bench::scaled(10'000);

// Words as users type them: Arabic and Persian letter forms, joiners,
// Persian digits and separators, a little Latin.
const QStringList kWords = {
    u"طراحی"_qs,  u"صفحه\u200Cی"_qs, u"اصلی"_qs,  u"وب\u200Cسایت"_qs, u"فروشگاه"_qs,
    u"مشتري"_qs,  u"كارفرما"_qs,     u"پروژه"_qs, u"آرمان"_qs,        u"أحمدی"_qs,
    u"فاکتور"_qs, u"۱۴۰۳"_qs,        u"۱٬۲۰۰"_qs, u"Website"_qs,      u"Logo"_qs,
    u"تهران"_qs,  u"مدرسة"_qs,       u"خانۀ"_qs,  u"رضایی"_qs,        u"پشتیبانی"_qs,
};

// Three fields joined to about 100 characters (title, client, note).
QString field(QRandomGenerator& random, int chars) {
    QString out;
    while (out.size() < chars) {
        if (!out.isEmpty()) out += u' ';
        out += kWords.at(static_cast<int>(random.bounded(static_cast<quint32>(kWords.size()))));
    }
    return out;
}

std::vector<QStringList> makeRecords() {
    QRandomGenerator random(42);
    std::vector<QStringList> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        records.push_back({field(random, 40), field(random, 20), field(random, 40)});
    }
    return records;
}

const std::vector<QStringList>& records() {
    static const std::vector<QStringList> all = makeRecords();
    return all;
}

// Typed with Arabic yeh and kaf: both tokens must fold to match.
const QString kQuery = u"كارفرما طراحي"_qs;

// The rule as stated: every field normalised on every call.
void BM_FilterNormalisingEveryField(benchmark::State& state) {
    const auto& all = records();
    for (auto _ : state) {
        const SearchQuery query(kQuery);
        int kept = 0;
        for (const QStringList& fields : all) kept += query.matches(fields) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
        state.counters["kept"] = kept;
    }
}
BENCHMARK(BM_FilterNormalisingEveryField)->Unit(benchmark::kMillisecond);

// A list that keeps each record's haystack while its records are unchanged.
void BM_FilterCachedHaystacks(benchmark::State& state) {
    std::vector<QString> haystacks;
    haystacks.reserve(records().size());
    for (const QStringList& fields : records()) haystacks.push_back(SearchQuery::haystack(fields));
    for (auto _ : state) {
        const SearchQuery query(kQuery);
        int kept = 0;
        for (const QString& haystack : haystacks) kept += query.matchesNormalized(haystack) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
        state.counters["kept"] = kept;
    }
}
BENCHMARK(BM_FilterCachedHaystacks)->Unit(benchmark::kMillisecond);

// What filling that cache costs once after a reload.
void BM_BuildHaystacks(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<QString> haystacks;
        haystacks.reserve(records().size());
        for (const QStringList& fields : records()) {
            haystacks.push_back(SearchQuery::haystack(fields));
        }
        benchmark::DoNotOptimize(haystacks.data());
    }
}
BENCHMARK(BM_BuildHaystacks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
