#include "CoreLibraryLog.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Cost of one WARN record through the command line's log, lock and size check included.
void BM_LogWarnRecord(benchmark::State& state)
{
    const testkit::TempFolder tmp("pgcl_bench");
    const std::string& folder = tmp.Path();
    InitCoreLibraryLog(folder.c_str(), "PlugroveCmd");
    const std::string message = "Failed to fetch access token for default user: -42 " + std::string(80, 'x');
    for (auto _ : state)
        LogWarn(message.c_str());
    state.SetItemsProcessed(state.iterations());
    InitCoreLibraryLog(folder.c_str(), "PlugroveCmd"); // closes the file before it is removed
}
BENCHMARK(BM_LogWarnRecord);

// Cost of a record below the threshold: the level test only.
void BM_FilteredRecord(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(IsLogLevelEnabled(4));
}
BENCHMARK(BM_FilteredRecord);

} // namespace

BENCHMARK_MAIN();
