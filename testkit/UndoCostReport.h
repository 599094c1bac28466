#pragma once
#include "DisplayReporter.h"
#include "Host.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testkit {

/// What undoable edits cost as documents grow: benchmark families that make the same edits once through
/// commands (with their undo history) and once directly, at growing sizes. Measure runs one of them; the
/// summary prints, per family and size, the cost per item of both, the ratio of the command path to the
/// direct edits and the growth of the command path's cost per item from the smallest size.
namespace undocost {

using testkit::ThreadSeconds;

/// The host (with the plug-in modules a family needs) for the whole run, and what the runs keep between
/// sizes. Made on first use by TheSession; main ends it with EndSession before the program ends.
class Session
{
public:
    explicit Session(const std::vector<std::string>& modules)
    {
        Host::Start();
        for (const auto& module : modules) {
            std::string error;
            if (!Host::LoadPlugIn(module, error))
                throw std::runtime_error(error);
        }
    }
    ~Session()
    {
        for (auto& keep : fKept)
            keep.reset();
        fKept.clear();
        Host::Stop();
    }
    /// Keeps an object alive until the session ends.
    template <class T>
    T* Keep(std::unique_ptr<T> object)
    {
        T* raw = object.get();
        fKept.push_back(std::shared_ptr<void>(std::move(object)));
        return raw;
    }

private:
    std::vector<std::shared_ptr<void>> fKept;
};

inline std::unique_ptr<Session>& SessionSlot()
{
    static std::unique_ptr<Session> session;
    return session;
}

/// The run's session, started with the given modules on first use.
inline Session& TheSession(const std::vector<std::string>& modules = {})
{
    if (!SessionSlot())
        SessionSlot() = std::make_unique<Session>(modules);
    return *SessionSlot();
}

inline void EndSession()
{
    SessionSlot().reset();
}

/// Seconds per item, by family, path ("commands" or "direct") and size.
inline std::map<std::string, std::map<std::string, std::map<int, double>>>& Results()
{
    static std::map<std::string, std::map<std::string, std::map<int, double>>> results;
    return results;
}

/// Runs the benchmark's iterations: run(size) makes the edits and returns the seconds they took. The edits
/// of one run are size items, or itemsAt(size) when given (references read at a table size, say).
inline void Measure(benchmark::State& state, const char* family, bool commands, const std::function<double(int)>& run,
                    const std::function<int(int)>& itemsAt = nullptr)
{
    const int size = static_cast<int>(state.range(0));
    const int items = itemsAt ? itemsAt(size) : size;
    double total = 0;
    for (auto _ : state) {
        const double seconds = run(size);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perItem = total / static_cast<double>(state.iterations()) / items;
    Results()[family][commands ? "commands" : "direct"][size] = perItem;
    state.counters["us_per_item"] = perItem * 1e6;
}

/// Bytes the history keeps per step, by family and size.
inline std::map<std::string, std::map<int, double>>& HistoryBytes()
{
    static std::map<std::string, std::map<int, double>> bytes;
    return bytes;
}

/// Runs the benchmark's iterations for what the history keeps: run(size) makes steps through commands and
/// returns the bytes that clearing the history then freed per step (the mean of the iterations is kept).
/// The iteration time is the run's.
inline void MeasureHistory(benchmark::State& state, const char* family, const std::function<double(int)>& run)
{
    const int size = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        total += run(size);
        state.SetIterationTime(ThreadSeconds() - begin);
    }
    const double perStep = total / static_cast<double>(state.iterations());
    HistoryBytes()[family][size] = perStep;
    state.counters["history_bytes_per_step"] = perStep;
}

inline void PrintHistorySummary(std::FILE* out)
{
    for (const auto& family : HistoryBytes()) {
        if (family.second.empty())
            continue;
        std::fprintf(out, "\n%s\n%10s  %20s  %14s\n", family.first.c_str(), "size", "history bytes/step", "growth");
        const double first = family.second.begin()->second;
        for (const auto& s : family.second)
            std::fprintf(out, "%10d  %20.0f  %13.2fx\n", s.first, s.second, first > 0 ? s.second / first : 0.0);
    }
}

inline void PrintSummary(std::FILE* out)
{
    PrintHistorySummary(out);
    bool any = false;
    for (const auto& family : Results()) {
        const auto commands = family.second.find("commands");
        if (commands == family.second.end() || commands->second.empty())
            continue;
        any = true;
        const auto direct = family.second.find("direct");
        std::fprintf(out, "\n%s\n%10s  %16s  %14s  %16s  %14s\n", family.first.c_str(), "size", "commands us/item",
                     "direct us/item", "commands/direct", "growth");
        const double first = commands->second.begin()->second;
        for (const auto& c : commands->second) {
            double d = 0;
            if (direct != family.second.end()) {
                const auto it = direct->second.find(c.first);
                d = it == direct->second.end() ? 0 : it->second;
            }
            std::fprintf(out, "%10d  %16.2f  %14.2f  %15.1fx  %13.2fx\n", c.first, c.second * 1e6, d * 1e6,
                         d > 0 ? c.second / d : 0.0, c.second / first);
        }
    }
    if (any)
        std::fprintf(out, "\ngoals: growth of the command path's cost per item within 1.5x; commands/direct within 3x\n");
}

/// The whole run of an undo-cost benchmark program: the families, the summary, then the session's end.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchkit::DisplayReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter.Summary());
    EndSession();
    benchmark::Shutdown();
    return 0;
}

} // namespace undocost
} // namespace testkit
