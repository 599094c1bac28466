// Cost of a log line: a disabled IsEnabled/Log call and an enabled line, on one and on eight threads.
#include "TessalyFixture.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<TessalyEnvironment> gEnv;

/// Loads the plug-in once; settings enable only the area "on" from level 2.
void SetUpEnvironment(const benchmark::State& state)
{
    if (state.thread_index() != 0 || gEnv)
        return;
    gEnv.reset(new TessalyEnvironment);
    gEnv->WriteLoggingSettings("level=\"2\"", "<Area name=\"on\"/>");
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    logging->ReadSettings();
}

void TearDownEnvironment(const benchmark::State& state)
{
    if (state.thread_index() == 0)
        gEnv.reset();
}

void PerLine(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DisabledIsEnabled(benchmark::State& state)
{
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    for (auto _ : state)
        benchmark::DoNotOptimize(logging->IsEnabled("off", 2));
    PerLine(state);
}

void BM_DisabledByLevel(benchmark::State& state)
{
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    for (auto _ : state)
        if (logging->IsEnabled("on", 1))
            logging->Log("on", 1, "never %d", 1);
    PerLine(state);
}

void BM_EnabledLine(benchmark::State& state)
{
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    int64_t i = 0;
    for (auto _ : state)
        if (logging->IsEnabled("on", 2))
            logging->Log("on", 2, "line %lld of a benchmark", static_cast<long long>(++i));
    PerLine(state);
}

void BM_EnabledWideLine(benchmark::State& state)
{
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    int i = 0;
    for (auto _ : state)
        if (logging->IsEnabled(u"on", 2))
            logging->Log(u"on", 2, u"line %d of a %s", ++i, u"benchmark");
    PerLine(state);
}

// Setup and teardown run once per run, outside the threads; ns_per_line is the wall time per line of all
// threads together.
#define LOG_BENCHMARK(fn)                                                                                       \
    BENCHMARK(fn)->Setup(SetUpEnvironment)->Teardown(TearDownEnvironment)->Threads(1)->UseRealTime();          \
    BENCHMARK(fn)->Setup(SetUpEnvironment)->Teardown(TearDownEnvironment)->Threads(8)->UseRealTime()

LOG_BENCHMARK(BM_DisabledIsEnabled);
LOG_BENCHMARK(BM_DisabledByLevel);
LOG_BENCHMARK(BM_EnabledLine);
LOG_BENCHMARK(BM_EnabledWideLine);

} // namespace

BENCHMARK_MAIN();
