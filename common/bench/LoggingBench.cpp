// Cost of a log line: a disabled IsEnabled/Log call and an enabled line, on one and on eight threads, beside
// the raw write of a line of the same length to an open O_APPEND file under a lock; and the cost per area
// name of reading settings that name many areas, at two sizes. Prints the ratios that the log's goals are
// stated in.
#include "TessalyFixture.h"

#include "DisplayReporter.h"
#include "IQvXMLSettings.h"
#include "ISession.h"

#include <benchmark/benchmark.h>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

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

/// The floor of an enabled line: the bytes of such a line appended to an open file under a lock.
void BM_RawWrite(benchmark::State& state)
{
    const std::string path = gEnv->TempRoot() + "/raw.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    boost::mutex lock;
    char line[128];
    int64_t i = 0;
    for (auto _ : state) {
        const int n = std::snprintf(line, sizeof line, "20240305 14:07:09.123    0 on              info   \tline "
                                                       "%lld of a benchmark\n",
                                    static_cast<long long>(++i));
        boost::lock_guard<boost::mutex> guard(lock);
        benchmark::DoNotOptimize(::write(fd, line, static_cast<size_t>(n)));
    }
    ::close(fd);
    PerLine(state);
}

/// Loads settings that name state.range(0) distinct areas, half of them excluded: the time per area name.
void BM_RefreshManyAreas(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::string children;
    for (int64_t i = 0; i < count; ++i)
        children += (i % 2 ? "<ExArea name=\"area" : "<Area name=\"area") + std::to_string(i * 7919 % count) + "\"/>";
    gEnv->WriteLoggingSettings("level=\"2\" allareas=\"1\"", children);
    InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
    for (auto _ : state)
        settings->Refresh();
    state.SetItemsProcessed(state.iterations() * count);
    gEnv->WriteLoggingSettings("level=\"2\"", "<Area name=\"on\"/>");
    settings->Refresh();
}

// Setup and teardown run once per run, outside the threads; ns_per_line is the wall time per line of all
// threads together, the CPU time that of one thread.
#define LOG_BENCHMARK(fn)                                                                                       \
    BENCHMARK(fn)->Setup(SetUpEnvironment)->Teardown(TearDownEnvironment)->Threads(1)->UseRealTime();          \
    BENCHMARK(fn)->Setup(SetUpEnvironment)->Teardown(TearDownEnvironment)->Threads(8)->UseRealTime()

LOG_BENCHMARK(BM_DisabledIsEnabled);
LOG_BENCHMARK(BM_DisabledByLevel);
LOG_BENCHMARK(BM_EnabledLine);
LOG_BENCHMARK(BM_EnabledWideLine);
BENCHMARK(BM_RawWrite)->Setup(SetUpEnvironment)->Teardown(TearDownEnvironment)->Threads(1)->UseRealTime();
BENCHMARK(BM_RefreshManyAreas)->Setup(SetUpEnvironment)->Teardown(TearDownEnvironment)->Arg(1000)->Arg(16000)
    ->Unit(benchmark::kMillisecond);

/// Keeps the CPU time per call of every run beside printing it.
class KeepingReporter : public benchkit::DisplayReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                fNanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
        DisplayReporter::ReportRuns(runs);
    }
    /// The CPU time per call of a run, or -1 when it did not run.
    double Nanoseconds(const std::string& name) const
    {
        const auto it = fNanoseconds.find(name);
        return it == fNanoseconds.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> fNanoseconds;
};

void PrintRatio(std::FILE* out, const char* what, double measured, double baseline, double goal)
{
    if (measured < 0 || baseline <= 0)
        return;
    std::fprintf(out, "%-58s %8.2f  (goal: at most %.1f)\n", what, measured / baseline, goal);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ns = [&](const char* name, int threads) {
        return reporter.Nanoseconds(std::string(name) + "/real_time/threads:" + std::to_string(threads));
    };
    std::fprintf(reporter.Summary(), "\nRatios (CPU time per call of one thread):\n");
    for (const char* name : {"BM_DisabledIsEnabled", "BM_DisabledByLevel"}) {
        PrintRatio(reporter.Summary(), (std::string(name) + ", 1 thread / 10 ns").c_str(), ns(name, 1), 10.0, 1.0);
        PrintRatio(reporter.Summary(), (std::string(name) + ", 8 threads / 1 thread").c_str(), ns(name, 8), ns(name, 1), 1.0);
    }
    for (const char* name : {"BM_EnabledLine", "BM_EnabledWideLine"})
        PrintRatio(reporter.Summary(), (std::string(name) + " / BM_RawWrite").c_str(), ns(name, 1), ns("BM_RawWrite", 1), 2.0);
    // Settings read in time that grows with their size: the cost per area stays about the same.
    const double small = reporter.Nanoseconds("BM_RefreshManyAreas/1000");
    const double large = reporter.Nanoseconds("BM_RefreshManyAreas/16000");
    PrintRatio(reporter.Summary(), "BM_RefreshManyAreas per area, 16000 / 1000 areas", large / 16000, small / 1000, 2.0);
    return 0;
}
