// Filling a map with 40,000 keys of the kinds a peer could pick to make them collide (lists of one
// length, texts that differ only in the middle, integers that differ only above 32 bits), beside
// 40,000 consecutive integer keys. The time ratio of each kind to the integers is printed last.
#include "DisplayReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "rozozerezeda/Rozozerezeda.h"

using namespace rozozerezeda;

namespace {

constexpr int kKeys = 40000;

// Builds the kKeys keys of one kind. Kind 0 gives consecutive integers. Kind 1 gives two-element
// lists (i / 256, i % 256), so i = 300 gives (1, 44). Kind 2 gives texts whose middle is the
// seven-digit number 1000000 + i. Any other kind gives integers that differ only above bit 32.
std::vector<Ref<IVCType>> MakeKeys(int kind)
{
    std::vector<Ref<IVCType>> keys;
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        switch (kind) {
        case 0:
            keys.emplace_back(data::MakeInt64(i));
            break;
        case 1: {
            Ref<data::IVCNumber> a(data::MakeInt64(i / 256));
            Ref<data::IVCNumber> b(data::MakeInt64(i % 256));
            keys.emplace_back(data::List::Make({a, b}));
            break;
        }
        case 2:
            keys.emplace_back(data::MakeStringUTF8("prefix__" + std::to_string(1000000 + i) + "__suffix"));
            break;
        default:
            // For i = 3 this is 3 * 2^32 + 5; the low 32 bits are always 5.
            keys.emplace_back(data::MakeInt64((int64_t{i} << 32) | 5));
            break;
        }
    }
    return keys;
}

// Indexed by the kind number, so the order must match the cases in MakeKeys; main looks these
// labels up by name.
const char* const kKindNames[] = {"integers", "lists", "texts", "high integers"};

void BM_FillMap(benchmark::State& state)
{
    // Keeps a pool open for the whole benchmark, so objects autoreleased while filling have a pool
    // to go to.
    base::PoolScope pool;
    const std::vector<Ref<IVCType>> keys = MakeKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh map on each iteration, so every timed pass fills from empty.
        Ref<data::MutableMap> map(new data::MutableMap(0));
        for (const Ref<IVCType>& key : keys)
            map->Put(key.Get(), data::TheNil());
        benchmark::DoNotOptimize(map->Count());
    }
    state.SetLabel(kKindNames[state.range(0)]);
}
// Runs the kinds 0 to 3 once each, timed in milliseconds.
BENCHMARK(BM_FillMap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchkit::DisplayReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        DisplayReporter::ReportRuns(runs);
        // Keeps only successful per-iteration runs, not aggregates, keyed by label; the times are
        // in milliseconds.
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.report_label] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ints = reporter.times.find("integers");
    for (const char* kind : {"lists", "texts", "high integers"}) {
        const auto t = reporter.times.find(kind);
        // A ratio is printed only when both kinds ran and the integer time is above zero.
        if (ints != reporter.times.end() && t != reporter.times.end() && ints->second > 0)
            std::fprintf(reporter.Summary(), "%d keys of %s: %.2f ms, integers %.2f ms, ratio %.2f\n", kKeys, kind, t->second,
                        ints->second, t->second / ints->second);
    }
    benchmark::Shutdown();
    return 0;
}
