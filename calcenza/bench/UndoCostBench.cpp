// What Calcenza's undoable table edits cost as tables grow: each family makes the same edits once through the
// plug-in's commands (with their undo history) and once directly on the table, at growing sizes. Prints, per
// family and size, the cost per item of both, the ratio of the command path to the direct edits and the
// growth of the command path's cost per item from the smallest size. Times are the CPU time of the thread
// that makes the edits.
//
//  - sort: the body of a table of 6 columns sorted by the sorting command;
//  - update-all: every formula of a document recomputed by the update-all command.
#include "AttributeBossList.h"
#include "CalcenzaFormulaParser.h"
#include "CalcenzaID.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "FormulaCatalogue.h"
#include "Host.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "ICopyCellsCmdData.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TableFormulaCells.h"
#include "TableModel.h"
#include "TextStory.h"

#include "UndoCostReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const ClassID kChars(kCharAttrStrandBoss);
constexpr int32 kColumns = 6;

using testkit::undocost::Measure;

double Since(double begin)
{
    return testkit::undocost::ThreadSeconds() - begin;
}

TextStory* StoryOf(const UIDRef& ref)
{
    InterfacePtr<ITextModel> model(ref, PMIID(IID_ITEXTMODEL));
    return dynamic_cast<TextStory*>(model.get()); // the document keeps it
}

/// The host with Calcenza loaded, for the whole run.
testkit::undocost::Session& TheSession()
{
    return testkit::undocost::TheSession({CALCENZA_MODULE});
}

// ---- sort --------------------------------------------------------------------------------------------

std::vector<std::vector<std::string>> SortGrid(int32 rows)
{
    static const char* const kWords[] = {"pear", "Apple", "banana", "cherry", "date", "fig", "grape", "kiwi"};
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(rows), std::vector<std::string>(kColumns));
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < kColumns; ++c)
            grid[r][c] = c == 0   ? kWords[(r * 5) % 8]
                         : c == 1 ? std::to_string((r * 7919) % 10007)
                                  : "cell " + std::to_string(r) + "/" + std::to_string(c);
    return grid;
}

void SetSortOptions()
{
    static bool set = false;
    if (set)
        return;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaSetSortingDataCmdBoss)));
    InterfacePtr<ICalcenzaSortingData> options(cmd.get(), PMIID(IID_ICALCENZASORTINGDATA));
    if (!cmd || !options)
        throw std::runtime_error("Calcenza's sorting is not registered");
    options->SetKey1Column(1);
    options->SetKey2Column(2);
    options->SetKey2Type(1);
    options->SetKey2Order(1);
    cmd->SetItemList(UIDList(SessionData::GetSessionWorkSpace()));
    CmdUtils::ProcessCommand(cmd);
    set = true;
}

/// The sort's edits made directly: the sorted rows are copied cell by cell into new rows after the body,
/// and the old rows are deleted.
void DirectSort(TableModel* model, const std::vector<std::vector<std::string>>& grid)
{
    const int32 rows = static_cast<int32>(grid.size());
    std::vector<int32> order(static_cast<size_t>(rows));
    for (int32 r = 0; r < rows; ++r)
        order[static_cast<size_t>(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
        if (grid[a][0] != grid[b][0])
            return grid[a][0] < grid[b][0];
        return std::stoi(grid[a][1]) > std::stoi(grid[b][1]);
    });
    model->InsertRows(RowRange(rows - 1, rows), Tables::eAfter, 0.0);
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < kColumns; ++c)
            model->CopyCellsFrom(model, GridArea(order[r], c, order[r] + 1, c + 1), GridAddress(rows + r, c),
                                 ICopyCellsCmdData::kCopySpans | ICopyCellsCmdData::kCopyCellAttributes |
                                     ICopyCellsCmdData::kCopyRowAttributes | ICopyCellsCmdData::kCopyColumnAttributes |
                                     ICopyCellsCmdData::kCopyText);
    model->DeleteRows(RowRange(0, rows));
}

double RunSort(int32 rows, bool commands)
{
    SetSortOptions();
    InterfacePtr<ICalcenzaSortUtils> sort(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
    const auto grid = SortGrid(rows);
    auto fx = testkit::TableFixtureBuilder(grid).Build();
    InterfacePtr<ITableModel> model(fx->Model());
    const auto begin = testkit::undocost::ThreadSeconds();
    if (commands)
        sort->ProcessSortingCmd(fx->Table(), model->GetBodyArea());
    else
        DirectSort(dynamic_cast<TableModel*>(model.get()), grid);
    const double seconds = Since(begin);
    CmdUtils::ClearHistory(fx->DataBase());
    return seconds;
}

// ---- update-all --------------------------------------------------------------------------------------

/// A table whose first column holds numbers and whose other columns hold formulas over them, updated once.
class FormulaCase
{
public:
    explicit FormulaCase(int32 formulas)
    {
        fUtils.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        const int32 rows = formulas / (kColumns - 1);
        std::vector<std::vector<std::string>> grid(static_cast<size_t>(rows), std::vector<std::string>(kColumns));
        for (int32 r = 0; r < rows; ++r)
            grid[r][0] = std::to_string(r % 97) + ".5";
        fFixture = testkit::TableFixtureBuilder(grid).Build();
        const UIDRef table = fFixture->Table();
        for (int32 r = 0; r < rows; ++r)
            for (int32 c = 1; c < kColumns; ++c) {
                const GridAddress cell(r, c);
                const std::string typed = "=A" + std::to_string(r + 1) + "*" + std::to_string(c) + "+1";
                WideString stored;
                if (fUtils->ToStoredForm(table, cell, WideString(typed.c_str()), stored) != kSuccess)
                    throw std::runtime_error("formula not stored");
                int32 start = 0, end = 0;
                fUtils->GetCellTextRange(table, cell, start, end);
                fUtils->WriteResultText(table, start, end - 1, kFalse, WideString("0"));
                fUtils->ApplyFormulaAttribute(table, start, 1, stored, WideString());
                fFormulas.push_back({cell, stored, 0, 0});
            }
        Update(); // the results in place, so that every later update rewrites equal texts
        for (Formula& f : fFormulas) {
            int32 start = 0, end = 0;
            fUtils->GetCellTextRange(table, f.cell, start, end);
            f.start = start;
            f.length = end - 1 - start;
        }
        CmdUtils::ClearHistory(fFixture->DataBase());
    }

    void Update()
    {
        if (fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fFixture->Document())) != kSuccess)
            throw std::runtime_error("update-all failed");
    }

    /// The same edits made directly: each formula evaluated, its text replaced and its attribute renewed.
    void Direct()
    {
        const UIDRef table = fFixture->Table();
        TextStory* story = StoryOf(fFixture->Story());
        const TableFormulaCells cells(table);
        K2Vector<ClassID> formulaClass;
        formulaClass.push_back(ClassID(kCalcenzaFormulaTextAttrBoss));
        for (const Formula& f : fFormulas) {
            CalcenzaFormulaParser parser(fCatalogue, cells, f.cell);
            FormulaPostfixList postfix;
            WideString result;
            if (parser.Parse(f.stored, postfix) != kSuccess || EvaluateFormula(parser, postfix, WideString(), result))
                throw std::runtime_error("formula failed");
            story->Replace(f.start, f.length, result);
            InterfacePtr<ICalcenzaFormulaData> attr(static_cast<ICalcenzaFormulaData*>(
                CreateObject(ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA))));
            attr->SetStoredFormula(f.stored);
            attr->SetFormulaFormat(WideString());
            AttributeBossList attrs;
            attrs.ApplyAttribute(attr.get());
            story->RemoveAttributes(kChars, f.start, result.NumUTF16TextChars(), formulaClass);
            story->ApplyAttributes(kChars, f.start, result.NumUTF16TextChars(), attrs);
        }
    }

    double Run(bool commands)
    {
        const auto begin = testkit::undocost::ThreadSeconds();
        commands ? Update() : Direct();
        const double seconds = Since(begin);
        CmdUtils::ClearHistory(fFixture->DataBase());
        return seconds;
    }

private:
    struct Formula
    {
        GridAddress cell;
        WideString stored;
        int32 start;
        int32 length;
    };
    InterfacePtr<ICalcenzaFormulaUtils> fUtils;
    std::unique_ptr<testkit::TableFixture> fFixture;
    std::vector<Formula> fFormulas;
    FormulaCatalogue fCatalogue;
};

template <bool kCommands>
void BM_Sort(benchmark::State& state)
{
    TheSession();
    // One untimed sort of each path first, so that the smallest size does not pay for first use.
    static const bool warm = (RunSort(100, kCommands), true);
    (void)warm;
    Measure(state, "sort (rows)", kCommands, [](int32 rows) { return RunSort(rows, kCommands); });
}
template <bool kCommands>
void BM_UpdateAll(benchmark::State& state)
{
    TheSession();
    Measure(state, "update-all (formulas)", kCommands, [](int32 formulas) {
        static std::map<int32, FormulaCase*> cases;
        FormulaCase*& c = cases[formulas];
        if (!c)
            c = TheSession().Keep(std::make_unique<FormulaCase>(formulas));
        return c->Run(kCommands);
    });
}
BENCHMARK_TEMPLATE(BM_Sort, true)->Name("Sort/commands")->Arg(400)->Arg(1600)->Arg(6400)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sort, false)->Name("Sort/direct")->Arg(400)->Arg(1600)->Arg(6400)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UpdateAll, true)->Name("UpdateAll/commands")->Arg(1000)->Arg(4000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UpdateAll, false)->Name("UpdateAll/direct")->Arg(1000)->Arg(4000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return testkit::undocost::RunBenchmarks(argc, argv);
}
