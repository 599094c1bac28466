#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace benchkit {

/// The display reporter that the benchmark flags ask for (--benchmark_format, the console's colour and
/// tabular options), for benchmarks that keep what their runs report and print ratios after them: derive,
/// override ReportRuns to keep what is needed and pass the runs on. Such a summary goes to Summary():
/// standard output beside the console table, standard error with the JSON and CSV formats, so that
/// standard output stays in the format asked for.
class DisplayReporter : public benchmark::BenchmarkReporter
{
public:
    // The library makes the reporter once and keeps it.
    DisplayReporter() : fDisplay(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return fDisplay->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override { fDisplay->ReportRuns(runs); }
    void Finalize() override { fDisplay->Finalize(); }

    /// Whether the runs are shown as the console table.
    bool IsConsole() const { return dynamic_cast<const benchmark::ConsoleReporter*>(fDisplay) != nullptr; }
    /// Where summaries after the runs are printed.
    std::FILE* Summary() const
    {
        std::fflush(stdout);
        return IsConsole() ? stdout : stderr;
    }

private:
    benchmark::BenchmarkReporter* fDisplay;
};

} // namespace benchkit
