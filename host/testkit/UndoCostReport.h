#pragma once
#include "DisplayReporter.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace testkit {

/// What undoable edits cost as documents grow: benchmark families that make the same edits once through
/// commands (with their undo history) and once directly, at growing sizes. Measure runs one of them; the
/// summary prints, per family and size, the cost per item of both, the ratio of the command path to the
/// direct edits and the growth of the command path's cost per item from the smallest size.
namespace undocost {

using testkit::ThreadSeconds;

/// Seconds per item, by family, path ("commands" or "direct") and size.
inline std::map<std::string, std::map<std::string, std::map<int, double>>>& Results()
{
    static std::map<std::string, std::map<std::string, std::map<int, double>>> results;
    return results;
}

/// Runs the benchmark's iterations: run(items) makes the edits and returns the seconds they took.
inline void Measure(benchmark::State& state, const char* family, bool commands, const std::function<double(int)>& run)
{
    const int items = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const double seconds = run(items);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perItem = total / static_cast<double>(state.iterations()) / items;
    Results()[family][commands ? "commands" : "direct"][items] = perItem;
    state.counters["us_per_item"] = perItem * 1e6;
}

inline void PrintSummary(std::FILE* out)
{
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

} // namespace undocost
} // namespace testkit
