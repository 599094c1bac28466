// Converting and evaluating the formulas of a table of 1,000 body rows by 10 columns: every cell of the
// last body row sums the column above it, and every other cell holds a number or a formula over its row
// and the row above. Reports the cost per formula.
#include "CalcenzaFormulaParser.h"
#include "Host.h"
#include "ICalcenzaFormulaUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TableFixture.h"
#include "TableFormulaCells.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kRows = 1000;
constexpr int32 kColumns = 10;

std::string ColumnLetter(int32 col)
{
    return std::string(1, static_cast<char>('A' + col));
}

/// The typed formula of a cell, or "" for a cell that holds a number.
std::string TypedFormula(int32 row, int32 col)
{
    if (row == kRows - 1)
        return col % 2 ? "=SUM(ABOVE)" : "=AVERAGE(" + ColumnLetter(col) + "1:" + ColumnLetter(col) +
                                              std::to_string(kRows - 1) + ")";
    if (col < kColumns / 2 || row == 0)
        return "";
    const std::string left = ColumnLetter(col - 1) + std::to_string(row + 1);
    const std::string up = ColumnLetter(col) + std::to_string(row);
    return "=ROUND(" + left + "*1.5+" + up + "/3,2)";
}

struct Bench
{
    Bench()
    {
        Host::Start();
        std::string error;
        if (!Host::LoadPlugIn(CALCENZA_MODULE, error))
            throw std::runtime_error(error);
        utils.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        std::vector<std::vector<std::string>> grid(kRows, std::vector<std::string>(kColumns));
        for (int32 r = 0; r < kRows; ++r)
            for (int32 c = 0; c < kColumns; ++c)
                grid[r][c] = TypedFormula(r, c).empty() ? std::to_string((r * 7 + c * 3) % 100) + ".25" : "";
        fixture = testkit::TableFixtureBuilder(grid).Build();
    }
    ~Bench()
    {
        fixture.reset();
        utils.reset();
        Host::Stop();
    }

    InterfacePtr<ICalcenzaFormulaUtils> utils;
    std::unique_ptr<testkit::TableFixture> fixture;
    FormulaCatalogue catalogue;
};

void BM_ConvertAndEvaluateTableFormulas(benchmark::State& state)
{
    Bench bench;
    const UIDRef table = bench.fixture->Table();
    std::vector<std::pair<GridAddress, WideString>> typed;
    for (int32 r = 0; r < kRows; ++r)
        for (int32 c = 0; c < kColumns; ++c)
            if (!TypedFormula(r, c).empty())
                typed.emplace_back(GridAddress(r, c), WideString(TypedFormula(r, c).c_str()));

    int64_t formulas = 0, failures = 0;
    for (auto _ : state) {
        for (const auto& f : typed) {
            WideString stored, result;
            if (bench.utils->ToStoredForm(table, f.first, f.second, stored) != kSuccess) {
                ++failures;
                continue;
            }
            const TableFormulaCells cells(table);
            CalcenzaFormulaParser parser(bench.catalogue, cells, f.first);
            FormulaPostfixList postfix;
            if (parser.Parse(stored, postfix) != kSuccess || EvaluateFormula(parser, postfix, WideString(), result))
                ++failures;
            benchmark::DoNotOptimize(result);
        }
        formulas += static_cast<int64_t>(typed.size());
    }
    state.counters["formulas"] = static_cast<double>(typed.size());
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["per_formula"] =
        benchmark::Counter(static_cast<double>(formulas), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertAndEvaluateTableFormulas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
