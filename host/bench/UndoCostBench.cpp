// What undoable edits cost as documents grow: each family makes the same edits once through commands (with
// their undo history) and once directly on the objects, at growing sizes. Prints, per family and size, the
// cost per item of both, the ratio of the command path to the direct edits and the growth of the command
// path's cost per item from the smallest size. Times are the CPU time of the thread that makes the edits.
//
//  - paragraphs: per paragraph a paragraph style, a character override, a character style and a text
//    replacement, all in one command sequence;
//  - cells: one cell-attribute command per cell of a table of 6 columns, in one sequence.
#include "AttributeBossList.h"
#include "AttributeClassIDs.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttrValue.h"
#include "ITableAttrAccessor.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableAttrStore.h"
#include "TableFixture.h"
#include "TextStory.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "UndoCostReport.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const ClassID kParas(kParaAttrStrandBoss), kChars(kCharAttrStrandBoss);
constexpr int32 kColumns = 6;

using testkit::undocost::Measure;

double Since(double begin)
{
    return testkit::undocost::ThreadSeconds() - begin;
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

using testkit::undocost::TheSession;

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
        fSize = ValueAttr(kPointSizeAttrBoss, 14);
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
        const auto begin = testkit::undocost::ThreadSeconds();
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
    const AttributeBossList stroke = ValueAttr(kCellStrokeLeftWeightAttrBoss, 2.5);
    InterfacePtr<ITableAttrAccessor> accessor(fx->Table(), PMIID(IID_ITABLEATTRACCESSOR));
    auto* store = dynamic_cast<TableAttrStore*>(accessor.get());
    if (!store)
        throw std::runtime_error("no table attributes");
    const auto begin = testkit::undocost::ThreadSeconds();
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


// ---- running and reporting ---------------------------------------------------------------------------

ParagraphCase& Paragraphs()
{
    static ParagraphCase* c = TheSession().Keep(std::make_unique<ParagraphCase>());
    return *c;
}

template <bool kCommands>
void BM_Paragraphs(benchmark::State& state)
{
    TheSession();
    Measure(state, "paragraphs x 4 commands", kCommands, [](int32 n) { return Paragraphs().Run(n, kCommands); });
}
template <bool kCommands>
void BM_Cells(benchmark::State& state)
{
    // Items are cells: rows x 6.
    TheSession();
    Measure(state, "cell commands (rows x 6 cells)", kCommands,
            [](int32 cells) { return RunCells(cells / kColumns, kCommands); });
}

BENCHMARK_TEMPLATE(BM_Paragraphs, true)->Name("Paragraphs/commands")->Arg(2000)->Arg(8000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Paragraphs, false)->Name("Paragraphs/direct")->Arg(2000)->Arg(8000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, true)->Name("Cells/commands")->Arg(400 * kColumns)->Arg(1600 * kColumns)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, false)->Name("Cells/direct")->Arg(400 * kColumns)->Arg(1600 * kColumns)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return testkit::undocost::RunBenchmarks(argc, argv);
}
