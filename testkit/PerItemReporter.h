#pragma once
#include "DisplayReporter.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

/// The reporter of benchmarks that do N items one way beside a baseline way. Each run names its item count
/// in a counter; the summary prints the cost per item of both ways at each size, their ratio and the
/// measured way's growth from the smallest size (beside the console table, or on standard error when the
/// runs are reported as JSON or CSV). Further pairs of benchmarks get a table each.
class PerItemReporter : public benchkit::DisplayReporter
{
public:
    /// counter: the runs' counter that holds the item count ("frames"); item: one item ("frame");
    /// measured and baseline: the names of the two benchmarks.
    PerItemReporter(std::string counter, std::string item, std::string measured, std::string baseline)
        : fCounter(std::move(counter)), fItem(std::move(item))
    {
        AddPair(std::move(measured), std::move(baseline));
    }

    /// Another measured way and its baseline, summed up in a table of their own.
    void AddPair(std::string measured, std::string baseline) { fPairs.emplace_back(measured, baseline); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        DisplayReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find(fCounter);
            if (it == run.counters.end() || run.iterations == 0 || it->second.value <= 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            fPerItem[run.run_name.function_name][static_cast<int>(it->second.value)] = seconds / it->second.value;
        }
    }

    /// Seconds per item of one of the two benchmarks at a size; 0 when it did not run there.
    double PerItem(const std::string& name, int size) const
    {
        const auto runs = fPerItem.find(name);
        if (runs == fPerItem.end())
            return 0;
        const auto at = runs->second.find(size);
        return at == runs->second.end() ? 0 : at->second;
    }
    /// Measured over baseline cost per item at a size (of the first pair unless named); 0 when either is
    /// missing.
    double Ratio(int size) const { return Ratio(fPairs.front().first, fPairs.front().second, size); }
    double Ratio(const std::string& measured, const std::string& baseline, int size) const
    {
        const double base = PerItem(baseline, size);
        return base > 0 ? PerItem(measured, size) / base : 0;
    }

    void PrintSummary() const
    {
        for (const auto& pair : fPairs)
            PrintSummary(pair.first, pair.second);
    }

private:
    void PrintSummary(const std::string& name, const std::string& baseline) const
    {
        const auto measured = fPerItem.find(name);
        if (measured == fPerItem.end() || measured->second.empty())
            return;
        const int smallest = measured->second.begin()->first;
        const double first = measured->second.begin()->second;
        std::FILE* out = Summary();
        std::fprintf(out, "\n%10s  %10s us/%s  %10s us/%s  %s/%s  growth from %d\n", fCounter.c_str(), name.c_str(),
                     fItem.c_str(), baseline.c_str(), fItem.c_str(), name.c_str(), baseline.c_str(), smallest);
        for (const auto& kv : measured->second)
            std::fprintf(out, "%10d  %14.2f  %14.2f  %12.2fx  %8.2fx\n", kv.first, kv.second * 1e6,
                         PerItem(baseline, kv.first) * 1e6, Ratio(name, baseline, kv.first), kv.second / first);
        std::fprintf(out, "goal: %s cost per %s flat within 1.5x across sizes\n", name.c_str(), fItem.c_str());
    }

    std::string fCounter, fItem;
    std::vector<std::pair<std::string, std::string>> fPairs;
    std::map<std::string, std::map<int, double>> fPerItem;
};

} // namespace testkit
