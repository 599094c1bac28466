// Sorting the body of a table of 10 columns by a text key and a numeric key, for growing row counts, so that
// later work can see how the sort grows with the table. Each run sorts a fresh copy of the same table
// through the sort utilities (the sorting command) and reports the cost per row.
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "ISession.h"
#include "ITableModel.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "TableFixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32 kColumns = 10;

std::vector<std::vector<std::string>> MakeGrid(int32 rows)
{
    static const char* const kWords[] = {"pear", "Apple", "banana", "cherry", "date", "fig", "grape", "kiwi"};
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(rows), std::vector<std::string>(kColumns));
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < kColumns; ++c)
            grid[r][c] = c == 0   ? kWords[(r * 5) % 8]
                         : c == 1 ? std::to_string((r * 7919) % 10007) + ".5"
                                  : "cell " + std::to_string(r) + "/" + std::to_string(c);
    return grid;
}

struct Session
{
    Session()
    {
        Host::Start();
        std::string error;
        if (!Host::LoadPlugIn(CALCENZA_MODULE, error))
            throw std::runtime_error(error);
        sort.reset(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
        // Key 1: the first column as text; key 2: the second as a number, descending.
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaSetSortingDataCmdBoss)));
        InterfacePtr<ICalcenzaSortingData> options(cmd.get(), PMIID(IID_ICALCENZASORTINGDATA));
        if (!sort || !cmd || !options)
            throw std::runtime_error("Calcenza's sorting is not registered");
        options->SetKey1Column(1);
        options->SetKey2Column(2);
        options->SetKey2Type(1);
        options->SetKey2Order(1);
        options->SetLanguageIndex(43);
        cmd->SetItemList(UIDList(SessionData::GetSessionWorkSpace()));
        CmdUtils::ProcessCommand(cmd);
    }
    ~Session()
    {
        sort.reset();
        Host::Stop();
    }

    InterfacePtr<ICalcenzaSortUtils> sort;
};

void BM_SortTableBody(benchmark::State& state)
{
    Session session;
    const int32 rows = static_cast<int32>(state.range(0));
    const auto grid = MakeGrid(rows);
    for (auto _ : state) {
        state.PauseTiming();
        auto fx = testkit::TableFixtureBuilder(grid).Build();
        const GridArea body = fx->Model()->GetBodyArea();
        state.ResumeTiming();
        benchmark::DoNotOptimize(session.sort->ProcessSortingCmd(fx->Table(), body));
        state.PauseTiming();
        fx.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
}

BENCHMARK(BM_SortTableBody)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
