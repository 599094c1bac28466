// What Calcenza's undoable table edits cost as tables grow: each family makes the same edits once through the
// plug-in's commands (with their undo history) and once directly on the table, at growing sizes. Prints, per
// family and size, the cost per item of both, the ratio of the command path to the direct edits and the
// growth of the command path's cost per item from the smallest size. Times are the CPU time of the thread
// that makes the edits.
//
//  - sort: the body of a table of 6 columns sorted by the sorting command;
//  - update-all: every formula of a document recomputed by the update-all command, per reference read;
//  - insert: one formula edited by the insert command in tables of more and more formulas, per insert: its
//    cost follows what the formula reads, not the size of the table (goal: within 3x from 100 to 10,000);
//  - insert history: the bytes the undo history keeps per insert step, what clearing it frees, at 1,000 and
//    10,000 formulas: a step keeps what it changed, whatever the size of the table (goal: flat).
#include "AttributeBossList.h"
#include "CalcenzaFormulaParser.h"
#include "CalcenzaID.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "FormulaCatalogue.h"
#include "HeapBytes.h"
#include "Host.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUIData.h"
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
#include <functional>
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

// ---- update-all and insert ---------------------------------------------------------------------------

/// A table's layout: its size, the typed formula of each cell ("" for a number) and the cell whose formula
/// the inserts edit.
struct Layout
{
    int32 rows, columns;
    std::function<std::string(int32 row, int32 col)> formula;
    GridAddress edited;
};

constexpr int32 kFormulaColumns = 5;

/// Columns A to E hold numbers, F to J formulas over their row (references, ranges either way round, LEFT),
/// and the last row sums each formula column (ABOVE, ranges), so that those sums read every formula above
/// them. The inserts edit the LEFT of the middle row, which the sum below it reads.
Layout MixedTable(int32 formulas)
{
    const int32 rows = formulas / kFormulaColumns;
    auto formula = [rows](int32 row, int32 col) -> std::string {
        const std::string n = std::to_string(row + 1), above = std::to_string(rows - 1);
        if (col < kFormulaColumns)
            return "";
        if (row == rows - 1) {
            static const char* const kSums[] = {"=SUM(ABOVE)", "=SUM(G1:G", "=SUM(ABOVE)", "=AVERAGE(I1:I",
                                                "=SUM(ABOVE)"};
            const std::string sum = kSums[col - kFormulaColumns];
            return sum.back() == ')' ? sum : sum + above + ")";
        }
        switch (col) {
        case 5:
            return "=A" + n + "*2+B" + n;
        case 6:
            return "=SUM(A" + n + ":E" + n + ")";
        case 7:
            return "=SUM(LEFT)";
        case 8:
            return "=ROUND(C" + n + "/3,2)";
        default:
            return "=SUM(E" + n + ":C" + n + ")+H" + n;
        }
    };
    return {rows, 2 * kFormulaColumns, formula, GridAddress(rows / 2, 7)};
}

/// A column of numbers summed by the formula below them, which the inserts edit: an insert reads every
/// number, and the text of plain numbers has no formula to end its attribute run.
Layout ColumnSum(int32 numbers)
{
    return {numbers + 1, 1, [numbers](int32 row, int32) { return row == numbers ? "=SUM(ABOVE)" : ""; },
            GridAddress(numbers, 0)};
}

/// The references of a parsed formula, function arguments included.
int32 CountReferences(const FormulaPostfixList& postfix)
{
    int32 count = 0;
    for (const FormulaToken& token : postfix)
        count += (token.fType == kTokenGridReference ? 1 : 0) + CountReferences(token.fArguments);
    return count;
}

/// A table of formulas, computed once, whose formulas are then recomputed (update-all) or one of them is
/// edited again and again (insert), through the commands or directly.
class FormulaCase
{
public:
    explicit FormulaCase(const Layout& layout)
    {
        fUtils.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        std::vector<std::vector<std::string>> grid(static_cast<size_t>(layout.rows),
                                                   std::vector<std::string>(static_cast<size_t>(layout.columns)));
        for (int32 r = 0; r < layout.rows; ++r)
            for (int32 c = 0; c < layout.columns; ++c)
                if (layout.formula(r, c).empty())
                    grid[r][c] = std::to_string((r * 7 + c * 3) % 97) + ".5";
        fFixture = testkit::TableFixtureBuilder(grid).Build();
        const UIDRef table = fFixture->Table();
        for (int32 r = 0; r < layout.rows; ++r)
            for (int32 c = 0; c < layout.columns; ++c) {
                const GridAddress cell(r, c);
                const std::string typed = layout.formula(r, c);
                if (typed.empty())
                    continue;
                WideString stored;
                if (fUtils->ToStoredForm(table, cell, WideString(typed.c_str()), stored) != kSuccess)
                    throw std::runtime_error("formula not stored");
                int32 start = 0, end = 0;
                fUtils->GetCellTextRange(table, cell, start, end);
                fUtils->WriteResultText(table, start, end - 1, kFalse, WideString("0"));
                fUtils->ApplyFormulaAttribute(table, start, 1, stored, WideString());
                if (cell == layout.edited)
                    fEdited = fFormulas.size();
                fFormulas.push_back({cell, stored, 0, 0});
            }
        Update(); // the results in place, so that every later update rewrites equal texts
        const TableFormulaCells cells(table);
        for (Formula& f : fFormulas) {
            int32 start = 0, end = 0;
            fUtils->GetCellTextRange(table, f.cell, start, end);
            f.start = start;
            f.length = end - 1 - start;
            CalcenzaFormulaParser parser(fCatalogue, cells, f.cell);
            FormulaPostfixList postfix;
            parser.Parse(f.stored, postfix);
            fReferences += CountReferences(postfix);
            if (&f == &fFormulas[fEdited])
                fEditedReferences = CountReferences(postfix);
        }
        // The edited formula's two forms give one result, so that the texts stay where they are.
        fEdits[0] = fFormulas[fEdited].stored;
        fEdits[1] = fEdits[0];
        fEdits[1].Append(WideString("*1"));
        CmdUtils::ClearHistory(fFixture->DataBase());
    }

    /// The references of every formula, and of the edited one.
    int32 References() const { return fReferences; }
    int32 EditedReferences() const { return fEditedReferences; }

    void Update()
    {
        if (fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fFixture->Document())) != kSuccess)
            throw std::runtime_error("update-all failed");
    }

    /// Every formula recomputed directly: evaluated, its text replaced and its attribute renewed.
    void Direct()
    {
        const TableFormulaCells cells(fFixture->Table());
        for (const Formula& f : fFormulas)
            Write(cells, f, f.stored);
    }

    double RunUpdate(bool commands)
    {
        const auto begin = testkit::undocost::ThreadSeconds();
        commands ? Update() : Direct();
        const double seconds = Since(begin);
        CmdUtils::ClearHistory(fFixture->DataBase());
        return seconds;
    }

    /// kInserts edits of one formula, by the insert command or directly.
    double RunInserts(bool commands)
    {
        const auto begin = testkit::undocost::ThreadSeconds();
        Insert(commands, kInserts);
        const double seconds = Since(begin);
        CmdUtils::ClearHistory(fFixture->DataBase());
        return seconds;
    }

    /// The bytes the history keeps per insert step: what clearing it frees after kHistoryInserts edits of
    /// one formula by the insert command.
    double HistoryBytesPerInsert()
    {
        Insert(true, kHistoryInserts);
        const size_t held = testkit::HeapBytesInUse();
        CmdUtils::ClearHistory(fFixture->DataBase());
        const size_t kept = testkit::HeapBytesInUse();
        return held > kept ? static_cast<double>(held - kept) / kHistoryInserts : 0.0;
    }

    static constexpr int32 kInserts = 20;
    static constexpr int32 kHistoryInserts = 200;

private:
    struct Formula
    {
        GridAddress cell;
        WideString stored;
        int32 start;
        int32 length;
    };

    /// Edits of one formula, by the insert command or directly.
    void Insert(bool commands, int32 count)
    {
        const Formula& f = fFormulas[fEdited];
        for (int32 i = 0; i < count; ++i) {
            const WideString& formula = fEdits[(fEditCount++) % 2];
            if (!commands) {
                Write(TableFormulaCells(fFixture->Table()), f, formula);
                continue;
            }
            InterfacePtr<ICalcenzaFormulaUIData> data(static_cast<ICalcenzaFormulaUIData*>(
                CreateObject(ClassID(kCalcenzaInsertFormulaCmdBoss), PMIID(IID_ICALCENZAFORMULAUIDATA))));
            data->SetTable(fFixture->Table());
            data->SetTextStart(f.start);
            data->SetTextEnd(f.start);
            data->SetStoredFormula(formula);
            data->SetFormulaFormat(WideString());
            data->SetIsNew(kFalse);
            if (fUtils->ProcessInsertFormulaCmd(data.get()) != kSuccess)
                throw std::runtime_error("insert failed");
        }
    }

    /// A formula evaluated and written over a formula's result directly on the story.
    void Write(const TableFormulaCells& cells, const Formula& f, const WideString& formula)
    {
        CalcenzaFormulaParser parser(fCatalogue, cells, f.cell);
        FormulaPostfixList postfix;
        WideString result;
        if (parser.Parse(formula, postfix) != kSuccess || EvaluateFormula(parser, postfix, WideString(), result))
            throw std::runtime_error("formula failed");
        TextStory* story = StoryOf(fFixture->Story());
        story->Replace(f.start, f.length, result);
        InterfacePtr<ICalcenzaFormulaData> attr(static_cast<ICalcenzaFormulaData*>(
            CreateObject(ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA))));
        attr->SetStoredFormula(formula);
        attr->SetFormulaFormat(WideString());
        AttributeBossList attrs;
        attrs.ApplyAttribute(attr.get());
        K2Vector<ClassID> formulaClass;
        formulaClass.push_back(ClassID(kCalcenzaFormulaTextAttrBoss));
        story->RemoveAttributes(kChars, f.start, result.NumUTF16TextChars(), formulaClass);
        story->ApplyAttributes(kChars, f.start, result.NumUTF16TextChars(), attrs);
    }

    InterfacePtr<ICalcenzaFormulaUtils> fUtils;
    std::unique_ptr<testkit::TableFixture> fFixture;
    std::vector<Formula> fFormulas;
    FormulaCatalogue fCatalogue;
    int32 fReferences = 0;
    int32 fEditedReferences = 0;
    size_t fEdited = 0;
    WideString fEdits[2];
    int32 fEditCount = 0;
};

/// The table of a layout and size, made on first use and kept for the run.
FormulaCase& CaseOf(Layout (*layout)(int32), int32 size)
{
    static std::map<std::pair<Layout (*)(int32), int32>, FormulaCase*> cases;
    FormulaCase*& c = cases[{layout, size}];
    if (!c)
        c = TheSession().Keep(std::make_unique<FormulaCase>(layout(size)));
    return *c;
}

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
    Measure(
        state, "update-all (formulas; cost per reference read)", kCommands,
        [](int32 formulas) { return CaseOf(MixedTable, formulas).RunUpdate(kCommands); },
        [](int32 formulas) { return CaseOf(MixedTable, formulas).References(); });
}
template <bool kCommands>
void BM_Insert(benchmark::State& state)
{
    TheSession();
    Measure(
        state, "insert (formulas in the table; cost per insert, growth goal within 3x)", kCommands,
        [](int32 formulas) { return CaseOf(MixedTable, formulas).RunInserts(kCommands); },
        [](int32) { return FormulaCase::kInserts; });
}
void BM_InsertHistory(benchmark::State& state)
{
    TheSession();
    testkit::undocost::MeasureHistory(
        state, "insert history (formulas in the table; bytes the history keeps per step, goal flat)",
        [](int32 formulas) { return CaseOf(MixedTable, formulas).HistoryBytesPerInsert(); });
}
template <bool kCommands>
void BM_InsertColumnSum(benchmark::State& state)
{
    TheSession();
    Measure(
        state, "insert of a sum over a column (numbers; cost per number read)", kCommands,
        [](int32 numbers) { return CaseOf(ColumnSum, numbers).RunInserts(kCommands); },
        [](int32 numbers) { return FormulaCase::kInserts * CaseOf(ColumnSum, numbers).EditedReferences(); });
}
BENCHMARK_TEMPLATE(BM_Sort, true)->Name("Sort/commands")->Arg(400)->Arg(1600)->Arg(6400)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sort, false)->Name("Sort/direct")->Arg(400)->Arg(1600)->Arg(6400)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UpdateAll, true)->Name("UpdateAll/commands")->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UpdateAll, false)->Name("UpdateAll/direct")->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, true)->Name("Insert/commands")->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, false)->Name("Insert/direct")->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertHistory)->Name("InsertHistory/commands")->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertColumnSum, true)->Name("InsertColumnSum/commands")->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertColumnSum, false)->Name("InsertColumnSum/direct")->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return testkit::undocost::RunBenchmarks(argc, argv);
}
