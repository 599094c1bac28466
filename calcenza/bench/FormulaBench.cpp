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

#include "DisplayReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// With 10 columns, ColumnLetter yields only the single letters A to J.
constexpr int32 kRows = 1000;
constexpr int32 kColumns = 10;

std::string ColumnLetter(int32 col)
{
    return std::string(1, static_cast<char>('A' + col));
}

/// The typed formula of a cell, or "" for a cell that holds a number.
std::string TypedFormula(int32 row, int32 col)
{
    // In the last row, odd columns get "=SUM(ABOVE)" and even ones an explicit range. Column 0,
    // for example, gets "=AVERAGE(A1:A999)", rows 1 to 999 in A1 terms, the 999 rows above it.
    if (row == kRows - 1)
        return col % 2 ? "=SUM(ABOVE)" : "=AVERAGE(" + ColumnLetter(col) + "1:" + ColumnLetter(col) +
                                              std::to_string(kRows - 1) + ")";
    // Columns A to E and the first row hold numbers. Together with the last row this gives 998 × 5
    // + 10 = 5000 formulas.
    if (col < kColumns / 2 || row == 0)
        return "";
    const std::string left = ColumnLetter(col - 1) + std::to_string(row + 1);
    const std::string up = ColumnLetter(col) + std::to_string(row);
    // For row index 2 and column 5 this gives "=ROUND(E3*1.5+F2/3,2)", where A1 row numbers are
    // the row index plus one.
    return "=ROUND(" + left + "*1.5+" + up + "/3,2)";
}

struct Bench
{
    Bench()
    {
        Host::Start();
        std::string error;
        // The benchmark cannot run without the plug-in, so a failed load throws with the host's
        // error text.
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
        // The fixture and the utilities are released before Host::Stop, in reverse order of their
        // creation.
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
    // The typed formulas and their cells are collected once, outside the timed loop.
    std::vector<std::pair<GridAddress, WideString>> typed;
    for (int32 r = 0; r < kRows; ++r)
        for (int32 c = 0; c < kColumns; ++c)
            if (!TypedFormula(r, c).empty())
                typed.emplace_back(GridAddress(r, c), WideString(TypedFormula(r, c).c_str()));

    int64_t formulas = 0, failures = 0;
    for (auto _ : state) {
        for (const auto& f : typed) {
            WideString stored, result;
            // Conversion goes through the plug-in's utilities, and a failed conversion skips
            // evaluation for that cell.
            if (bench.utils->ToStoredForm(table, f.first, f.second, stored) != kSuccess) {
                ++failures;
                continue;
            }
            const TableFormulaCells cells(table);
            // The parser uses the bench's own catalogue but reads the same table the utilities
            // converted against.
            CalcenzaFormulaParser parser(bench.catalogue, cells, f.first);
            FormulaPostfixList postfix;
            // EvaluateFormula returns non-zero on failure, so any value other than 0 counts as a
            // failure.
            if (parser.Parse(stored, postfix) != kSuccess || EvaluateFormula(parser, postfix, WideString(), result))
                ++failures;
            benchmark::DoNotOptimize(result);
        }
        formulas += static_cast<int64_t>(typed.size());
    }
    // formulas is the count for one pass, 5000, while failures is summed over every iteration.
    state.counters["formulas"] = static_cast<double>(typed.size());
    state.counters["failures"] = static_cast<double>(failures);
    // A rate inverted over the number of formulas evaluated in all iterations reports the time per
    // formula.
    state.counters["per_formula"] =
        benchmark::Counter(static_cast<double>(formulas), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertAndEvaluateTableFormulas)->Unit(benchmark::kMillisecond);

constexpr int32 kArguments = 4000;

/// "=SUM(" nested depth times around kArguments ones: the same count of numbers at every depth.
WideString NestedFormula(int32 depth)
{
    // Depth 2, for example, gives "=SUM(SUM(1,1,…,1))": only the innermost call takes the 4000
    // ones.
    std::string formula = "=";
    for (int32 i = 0; i < depth; ++i)
        formula += "SUM(";
    for (int32 i = 0; i < kArguments; ++i)
        formula += i ? ",1" : "1";
    formula += std::string(static_cast<size_t>(depth), ')');
    return WideString(formula.c_str());
}

/// Parsing and evaluating a formula of kArguments numbers inside calls nested as deep as the argument says:
/// the cost follows the formula's length, not its depth.
void BM_ParseNestedFormula(benchmark::State& state)
{
    Bench bench;
    const WideString formula = NestedFormula(static_cast<int32>(state.range(0)));
    const TableFormulaCells cells(bench.fixture->Table());
    for (auto _ : state) {
        // The parser is built inside the loop, so every iteration also pays for its construction.
        CalcenzaFormulaParser parser(bench.catalogue, cells, GridAddress(0, 0));
        FormulaPostfixList postfix;
        WideString result;
        // A run marked with an error is ignored by KeepingReporter, so main then prints no ratio.
        if (parser.Parse(formula, postfix) != kSuccess || EvaluateFormula(parser, postfix, WideString(), result))
            state.SkipWithError("the formula failed");
        benchmark::DoNotOptimize(result);
    }
}
// The two runs are named "BM_ParseNestedFormula/1" and ".../" followed by the depth, the names
// main looks up.
BENCHMARK(BM_ParseNestedFormula)->Arg(1)->Arg(CalcenzaFormulaParser::kMaxFunctionNesting)->Unit(benchmark::kMicrosecond);

/// Keeps the time of every run beside printing it.
class KeepingReporter : public benchkit::DisplayReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Only iteration runs without an error are kept; a later run with the same name replaces
        // the earlier one.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        DisplayReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const
    {
        const auto it = fTimes.find(name);
        // -1 marks a run that was not kept, which main's positive test excludes.
        return it == fTimes.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> fTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unrecognised command-line arguments end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double flat = reporter.Time("BM_ParseNestedFormula/1");
    const double deep =
        reporter.Time("BM_ParseNestedFormula/" + std::to_string(CalcenzaFormulaParser::kMaxFunctionNesting));
    // The ratio is printed only when both runs were kept. For example, 120 µs deep over 100 µs
    // flat prints 1.20.
    if (flat > 0 && deep > 0)
        std::fprintf(reporter.Summary(), "\nRatio nested %d deep / one call, same numbers: %.2f  (goal: about 1, far below the depth)\n",
                    CalcenzaFormulaParser::kMaxFunctionNesting, deep / flat);
    return 0;
}
