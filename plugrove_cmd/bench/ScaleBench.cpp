// Costs per record that must stay flat as stores grow: resolving the product-configuration store's
// redirections (a chain of redirections and a flat store, 1,000 against 100,000 records), "/list:all"
// (1,000 against 20,000 products) and "/launch" (5,000 against 40,000 domains of the store). The ratios of the large run's cost per record to the small run's are
// printed last; the goal is below 2. Copying the records alone, which every walk does, is the baseline
// beside them: its own ratio shows what memory costs at the large size.
// Both sizes are measured over a heap that an untimed pass grew (freed memory stays with the process):
// else the large run's one iteration pays the first touch of every page it allocates (about 180 MB at
// 100,000 records), which the small runs' many iterations share, and the ratios measure the machine's
// page faults rather than the code.
#include "CPlugrove.h"
#include "ManagerLauncher.h"
#include "PCDInitLists.h"
#include "SendrelConnectorAppInfoList.h"

#include "DisplayReporter.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using RoZavirod::SendrelConnectorAppInfo;

namespace {

std::string gRoot;

std::vector<SendrelConnectorAppInfo> Records(std::size_t count, bool chain)
{
    std::vector<SendrelConnectorAppInfo> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        records[i].specifier = ("app-" + std::to_string(i)).c_str();
        if (chain && i + 1 < count)
            records[i].redirectTo = ("app-" + std::to_string(i + 1)).c_str();
        else
            records[i].path = ("/opt/app" + std::to_string(i)).c_str();
    }
    return records;
}

// The end of the registry walk: every record added (with its duplicate check), then the redirections.
void Resolve(benchmark::State& state, bool chain)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::vector<SendrelConnectorAppInfo> records = Records(count, chain);
    RoZavirod::SendrelConnectorAppInfoList apps;
    RoZavirod::SoVector<RoZavirod::SoString> groups;
    auto walk = [&] {
        PCDInitLists lists(apps, groups);
        apps.Clear();
        for (const SendrelConnectorAppInfo& record : records)
            lists.AddApplication(record);
        lists.End();
        benchmark::DoNotOptimize(apps.Get(0)->path.CStr());
    };
    walk(); // untimed: grows the heap
    apps.Clear();
    for (auto _ : state)
        walk();
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(count),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// The floor any walk pays: each record copied into the list's vector, then deleted.
void BM_CopyRecords(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::vector<SendrelConnectorAppInfo> records = Records(count, true);
    RoZavirod::SoVector<SendrelConnectorAppInfo> copies;
    auto copy = [&] {
        for (const SendrelConnectorAppInfo& record : records)
            copies.Append(new SendrelConnectorAppInfo(record));
        benchmark::DoNotOptimize(copies.Get(0));
        copies.DeleteAll();
    };
    copy(); // untimed: grows the heap
    for (auto _ : state)
        copy();
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(count),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyRecords)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ResolveChain(benchmark::State& state)
{
    Resolve(state, true);
}
BENCHMARK(BM_ResolveChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ResolveFlat(benchmark::State& state)
{
    Resolve(state, false);
}
BENCHMARK(BM_ResolveFlat)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

class NullBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Products "Product <i>" with one extension for every tenth of them, installed for the user.
void WriteWorld(const std::string& folder, std::size_t products)
{
    fs::create_directories(folder + "/common/Korvane/Plugrove Nb");
    fs::create_directories(folder + "/local/Korvane/Plugrove Nb/Extensions");
    std::ofstream list(folder + "/common/Korvane/Plugrove Nb/Products.json");
    list << "{\"products\":[";
    for (std::size_t i = 0; i < products; ++i)
        list << (i ? "," : "") << "{\"name\":\"P" << i << "\",\"displayName\":\"Product " << i
             << "\",\"family\":\"Product\"}";
    list << "]}";
    std::ofstream registry(folder + "/local/Korvane/Plugrove Nb/Extensions/registry.json");
    registry << "{\"extensions\":[";
    for (std::size_t i = 0; i < products; i += 10)
        registry << (i ? "," : "") << "{\"id\":\"com.bench.e" << i << "\",\"name\":\"Extension " << i
                 << "\",\"version\":\"1.0\",\"storeName\":\"\",\"products\":[\"P" << i << "\"],\"enabled\":true}";
    registry << "]}";
}

// The command "/list:all" in process: init, every product's table, terminate. The tables go nowhere.
void BM_ListAll(benchmark::State& state)
{
    const std::size_t products = static_cast<std::size_t>(state.range(0));
    const std::string folder = gRoot + "/list" + std::to_string(products);
    WriteWorld(folder, products);
    ::setenv("PLATFORM_COMMON_APPDATA", (folder + "/common").c_str(), 1);
    ::setenv("PLATFORM_LOCAL_APPDATA", (folder + "/local").c_str(), 1);
    NullBuffer null;
    std::streambuf* console = std::cout.rdbuf(&null);
    auto list = [] {
        CPlugrove layer;
        const bool listed = layer.init("en_US", "Nb", "", "") == 0 && layer.list("all") >= 0;
        layer.terminate();
        return listed;
    };
    list(); // untimed: grows the heap
    for (auto _ : state) {
        if (!list()) {
            state.SkipWithError("listing failed");
            break;
        }
    }
    std::cout.rdbuf(console);
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(products),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListAll)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A product-configuration store of domains: half applications without a path, half the installer entries
// that give each its path, then the manager, at a path that cannot be started.
void WriteDomains(const std::string& folder, std::size_t domains)
{
    fs::create_directories(folder + "/common/Korvane/PCD");
    std::ofstream pcd(folder + "/common/Korvane/PCD/pcd.xml");
    pcd << "<pcd>";
    for (std::size_t i = 0; i < domains / 2; ++i)
        pcd << "<domain name=\"/korvane/sendrel/app-" << i << "\"><key name=\"ExecutableBasename\">App" << i
            << "</key><key name=\"DisplayName\">Application " << i << "</key></domain><domain name=\"{" << i
            << "}\"><key name=\"QuarmConfigPath\">/opt/app" << i << "/Cfg/app.xml</key>"
            << "<key name=\"SendrelCode\">/korvane/sendrel/app-" << i << "</key></domain>";
    pcd << "<domain name=\"/korvane/sendrel/plugrove-7.0\"><key name=\"Path\">" << folder
        << "/no-manager</key></domain></pcd>";
}

// The command "/launch" in process: the store read, walked and searched for the manager.
void BM_Launch(benchmark::State& state)
{
    const std::size_t domains = static_cast<std::size_t>(state.range(0));
    const std::string folder = gRoot + "/launch" + std::to_string(domains);
    WriteDomains(folder, domains);
    ::setenv("PLATFORM_COMMON_APPDATA", (folder + "/common").c_str(), 1);
    ManagerLauncher::launch("de_DE"); // untimed: grows the heap
    for (auto _ : state) {
        if (ManagerLauncher::launch("de_DE") != 0) {
            state.SkipWithError("the manager was not found");
            break;
        }
    }
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(domains),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_Launch)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

/// Keeps each run's cost per record so that the ratios can be printed after the table.
class RatioReporter : public benchkit::DisplayReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        DisplayReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("per_record");
            if (counter != run.counters.end() && !run.error_occurred)
                costs[run.benchmark_name()] = counter->second.value;
        }
    }
    std::map<std::string, double> costs;
};

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process, so that a warmed-up run reuses it.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv); // ends the program for --help: the folder comes after
    const testkit::TempFolder root("plugrove-scale");
    gRoot = root.Path();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct
    {
        const char* name;
        const char* small;
        const char* large;
    } pairs[] = {
        {"copies alone", "BM_CopyRecords/1000", "BM_CopyRecords/100000"},
        {"redirection chain", "BM_ResolveChain/1000", "BM_ResolveChain/100000"},
        {"flat store", "BM_ResolveFlat/1000", "BM_ResolveFlat/100000"},
        {"/list:all", "BM_ListAll/1000", "BM_ListAll/20000"},
        {"/launch", "BM_Launch/5000", "BM_Launch/40000"},
    };
    for (const auto& pair : pairs) {
        auto find = [&](const char* name) {
            for (const auto& [key, value] : reporter.costs)
                if (key.rfind(name, 0) == 0 && (key.size() == std::strlen(name) || key[std::strlen(name)] == '/'))
                    return value;
            return -1.0;
        };
        const double a = find(pair.small), b = find(pair.large);
        if (a > 0 && b > 0)
            std::fprintf(reporter.Summary(), "%s: %.0f ns per record at the small size, %.0f ns at the large, ratio %.2f\n", pair.name,
                        a * 1e9, b * 1e9, b / a);
        // The resolution's own cost: what a walk pays beyond copying its records.
        const double copyA = find("BM_CopyRecords/1000"), copyB = find("BM_CopyRecords/100000");
        if (std::strncmp(pair.small, "BM_Resolve", 10) == 0 && a > copyA && b > copyB && copyA > 0)
            std::fprintf(reporter.Summary(), "%s beyond the copies: %.0f ns per record, %.0f ns, ratio %.2f\n", pair.name,
                        (a - copyA) * 1e9, (b - copyB) * 1e9, (b - copyB) / (a - copyA));
    }
    benchmark::Shutdown();
    return 0;
}
