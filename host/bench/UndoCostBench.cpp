// What undoable edits cost as documents grow: each family makes the same edits once through commands (with
// their undo history) and once directly on the objects, at growing sizes. Prints, per family and size, the
// cost per item of both, the ratio of the command path to the direct edits and the growth of the command
// path's cost per item from the smallest size. Times are the CPU time of the thread that makes the edits.
//
//  - paragraphs: per paragraph a paragraph style, a character override, a character style and a text
//    replacement, all in one command sequence;
//  - cells: one cell-attribute command per cell of a table of 6 columns, in one sequence;
//  - sort (with Calcenza): the body of a table of 6 columns sorted by the sorting command;
//  - update-all (with Calcenza): every formula of a document recomputed by the update-all command.
#include "AttributeBossList.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttrValue.h"
#include "ISession.h"
#include "ITableAttrAccessor.h"
#include "ITextModelCmds.h"
#include "ICopyCellsCmdData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableAttrStore.h"
#include "TableFixture.h"
#include "TableModel.h"
#include "TextStory.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#ifdef CALCENZA_MODULE
#include "CalcenzaFormulaParser.h"
#include "CalcenzaID.h"
#include "FormulaCatalogue.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "TableFormulaCells.h"
#endif

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const ClassID kParas(kParaAttrStrandBoss), kChars(kCharAttrStrandBoss);
constexpr uint32 kPointSizeAttr = 0x1B03;
constexpr uint32 kCellStrokeAttr = 0xB645;
constexpr int32 kColumns = 6;

/// The CPU time of this thread: the edits run on it alone, and other work on a busy machine does not count.
struct Clock
{
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double Since(double begin)
{
    return Clock::now() - begin;
}

AttributeBossList ValueAttr(uint32 cls, double value)
{
    InterfacePtr<IAttrValue> attr(static_cast<IAttrValue*>(CreateObject(ClassID(cls), PMIID(IID_IATTRVALUE))));
    if (!attr)
        throw std::runtime_error("attribute class missing");
    attr->SetRealValue(value);
    AttributeBossList list;
    list.ApplyAttribute(attr.get());
    return list;
}

TextStory* StoryOf(const UIDRef& ref)
{
    InterfacePtr<ITextModel> model(ref, PMIID(IID_ITEXTMODEL));
    return dynamic_cast<TextStory*>(model.get()); // the document keeps it
}

ErrorCode Process(ICommand* cmd)
{
    InterfacePtr<ICommand> keep(cmd);
    return cmd ? CmdUtils::ProcessCommand(cmd) : kFailure;
}

/// The host (and Calcenza, when built) for the whole run, and what the runs keep between sizes; main
/// takes it down before the program ends.
class Session
{
public:
    Session()
    {
        Host::Start();
#ifdef CALCENZA_MODULE
        std::string error;
        if (!Host::LoadPlugIn(CALCENZA_MODULE, error))
            throw std::runtime_error(error);
#endif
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

std::unique_ptr<Session>& SessionSlot()
{
    static std::unique_ptr<Session> session;
    return session;
}

Session& TheSession()
{
    if (!SessionSlot())
        SessionSlot() = std::make_unique<Session>();
    return *SessionSlot();
}

// ---- paragraphs --------------------------------------------------------------------------------------

/// A document with a paragraph and a character style and stories of "Step i: some words here, and more".
class ParagraphCase
{
public:
    ParagraphCase()
    {
        fDoc.reset(DocumentUtils::NewDocument());
        fDb = ::GetDataBase(fDoc);
        fBody = TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString("Body"), kInvalidUID, AttributeBossList());
        fBold = TextStyleUtils::CreateStyle(fDb, kCharacterStyle, PMString("Bold"), kInvalidUID, AttributeBossList());
        fSize = ValueAttr(kPointSizeAttr, 14);
        // Both paths must leave the same story.
        TextStory* a = MakeStory(5);
        TextStory* b = MakeStory(5);
        ThroughCommands(a);
        Direct(b);
        if (PersistUtils::WriteBoss(a) != PersistUtils::WriteBoss(b))
            throw std::runtime_error("the direct paragraph edits differ from the commands'");
        CmdUtils::ClearHistory(fDb);
    }
    ~ParagraphCase()
    {
        CmdUtils::ClearHistory(fDb);
        DocumentUtils::CloseDocument(fDoc);
    }

    TextStory* MakeStory(int32 paragraphs)
    {
        std::string text;
        for (int32 i = 0; i < paragraphs; ++i)
            text += (i ? "\rStep " : "Step ") + std::to_string(i) + ": some words here, and more";
        return StoryOf(TextUtils::CreateStory(fDb, WideString(text.c_str())));
    }

    static std::vector<int32> Starts(TextStory* story)
    {
        std::vector<int32> starts;
        for (int32 ps = 0, pe = 0; ps < story->TotalLength(); ps = pe) {
            story->GetParagraph(ps, nullptr, &pe);
            starts.push_back(ps);
        }
        return starts;
    }

    static int32 WordAt(TextStory* story, int32 ps)
    {
        WideString text;
        story->GetText(ps, 12, text);
        return ps + static_cast<int32>(text.UTF16().find(u':')) + 2; // "some"
    }

    void ThroughCommands(TextStory* story)
    {
        InterfacePtr<ITextModelCmds> cmds(story, PMIID(IID_ITEXTMODELCMDS));
        const auto word = boost::make_shared<WideString>("SOME");
        CmdUtils::SequenceContext sequence;
        for (int32 ps : Starts(story)) {
            const int32 w = WordAt(story, ps);
            Process(cmds->ApplyStyleCmd(ps, 1, fBody, kParas, kFalse, kFalse, kTrue));
            Process(cmds->ApplyOverridesCmd(ps, 4, fSize, kChars));
            Process(cmds->ApplyStyleCmd(w + 5, 5, fBold, kChars, kFalse, kFalse, kTrue));
            Process(cmds->ReplaceCmd(w, 4, word));
        }
    }

    void Direct(TextStory* story)
    {
        const WideString word("SOME");
        for (int32 ps : Starts(story)) {
            const int32 w = WordAt(story, ps);
            story->ApplyStyle(kParas, ps, 1, fBody, {}, false);
            story->ApplyAttributes(kChars, ps, 4, fSize);
            story->ApplyStyle(kChars, w + 5, 5, fBold, {}, false);
            story->Replace(w, 4, word);
        }
    }

    double Run(int32 paragraphs, bool commands)
    {
        TextStory* story = MakeStory(paragraphs);
        CmdUtils::ClearHistory(fDb);
        const auto begin = Clock::now();
        commands ? ThroughCommands(story) : Direct(story);
        const double seconds = Since(begin);
        CmdUtils::ClearHistory(fDb);
        return seconds;
    }

private:
    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    UID fBody, fBold;
    AttributeBossList fSize;
};

// ---- cells -------------------------------------------------------------------------------------------

double RunCells(int32 rows, bool commands)
{
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(rows), std::vector<std::string>(kColumns));
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < kColumns; ++c)
            grid[r][c] = "r" + std::to_string(r) + "c" + std::to_string(c);
    auto fx = testkit::TableFixtureBuilder(grid).Build();
    const AttributeBossList stroke = ValueAttr(kCellStrokeAttr, 2.5);
    InterfacePtr<ITableAttrAccessor> accessor(fx->Table(), PMIID(IID_ITABLEATTRACCESSOR));
    auto* store = dynamic_cast<TableAttrStore*>(accessor.get());
    if (!store)
        throw std::runtime_error("no table attributes");
    const auto begin = Clock::now();
    if (commands) {
        CmdUtils::SequenceContext sequence;
        for (int32 r = 0; r < rows; ++r)
            for (int32 c = 0; c < kColumns; ++c)
                Process(TableAttrCmds::ApplyCellAttrCmd(fx->Table(), GridArea(r, c, r + 1, c + 1), stroke));
    } else {
        for (int32 r = 0; r < rows; ++r)
            for (int32 c = 0; c < kColumns; ++c)
                store->ApplyToCells(GridArea(r, c, r + 1, c + 1), stroke);
    }
    const double seconds = Since(begin);
    CmdUtils::ClearHistory(fx->DataBase());
    return seconds;
}

#ifdef CALCENZA_MODULE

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
    const auto begin = Clock::now();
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
        const auto begin = Clock::now();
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

#endif

// ---- running and reporting ---------------------------------------------------------------------------

/// Seconds per item, by family, path ("commands" or "direct") and size.
std::map<std::string, std::map<std::string, std::map<int32, double>>>& Results()
{
    static std::map<std::string, std::map<std::string, std::map<int32, double>>> results;
    return results;
}

void Measure(benchmark::State& state, const char* family, bool commands, const std::function<double(int32)>& run)
{
    TheSession();
    const int32 items = static_cast<int32>(state.range(0));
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

ParagraphCase& Paragraphs()
{
    static ParagraphCase* c = TheSession().Keep(std::make_unique<ParagraphCase>());
    return *c;
}

template <bool kCommands>
void BM_Paragraphs(benchmark::State& state)
{
    Measure(state, "paragraphs x 4 commands", kCommands, [](int32 n) { return Paragraphs().Run(n, kCommands); });
}
template <bool kCommands>
void BM_Cells(benchmark::State& state)
{
    // Items are cells: rows x 6.
    Measure(state, "cell commands (rows x 6 cells)", kCommands,
            [](int32 cells) { return RunCells(cells / kColumns, kCommands); });
}

BENCHMARK_TEMPLATE(BM_Paragraphs, true)->Name("Paragraphs/commands")->Arg(2000)->Arg(8000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Paragraphs, false)->Name("Paragraphs/direct")->Arg(2000)->Arg(8000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, true)->Name("Cells/commands")->Arg(400 * kColumns)->Arg(1600 * kColumns)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, false)->Name("Cells/direct")->Arg(400 * kColumns)->Arg(1600 * kColumns)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#ifdef CALCENZA_MODULE
template <bool kCommands>
void BM_Sort(benchmark::State& state)
{
    Measure(state, "sort (rows)", kCommands, [](int32 rows) { return RunSort(rows, kCommands); });
}
template <bool kCommands>
void BM_UpdateAll(benchmark::State& state)
{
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
#endif

void PrintSummary()
{
    for (const auto& family : Results()) {
        const auto commands = family.second.find("commands");
        if (commands == family.second.end() || commands->second.empty())
            continue;
        const auto direct = family.second.find("direct");
        std::printf("\n%s\n%10s  %16s  %14s  %16s  %14s\n", family.first.c_str(), "size", "commands us/item",
                    "direct us/item", "commands/direct", "growth");
        const double first = commands->second.begin()->second;
        for (const auto& c : commands->second) {
            double d = 0;
            if (direct != family.second.end()) {
                const auto it = direct->second.find(c.first);
                d = it == direct->second.end() ? 0 : it->second;
            }
            std::printf("%10d  %16.2f  %14.2f  %15.1fx  %13.2fx\n", c.first, c.second * 1e6, d * 1e6,
                        d > 0 ? c.second / d : 0.0, c.second / first);
        }
    }
    std::printf("\ngoals: growth of the command path's cost per item within 1.5x; commands/direct within 3x\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    SessionSlot().reset();
    benchmark::Shutdown();
    return 0;
}
