// Applying one package (a library item with a text frame typed Body, styled Body) to 100, 1000 and 4000
// target frames through the engine, beside the same host edits made directly (per target: the paragraph
// style over its story, and the tag command). Prints the cost per target at each size, its growth from
// the smallest size, and the ratio to the direct edits. Times are the CPU time of the thread that makes the
// edits, so that other work on a busy machine does not count.
//
// Two tables: in a document that holds the targets alone, and in a document of 4000 frames whose first
// frames are the targets. In the first, the 100 targets were just made and all sit in the processor's
// second-level cache while 4000 cannot, so its growth tells how the cost per frame follows the cache as much
// as the engine; the second holds the document and its memory the same at every size, so its growth is the
// engine's (and the host's) alone.
#include "AttributeCodeNames.h"
#include "TempFolder.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttributeStrand.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "ISetGildenCmdData.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PassStandIns.h"
#include "PersistUtils.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"

#include "PerItemReporter.h"
#include "ThreadClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace Code = AttributeCodes;

namespace {

class Session
{
public:
    Session()
    {
        Host::Start();
        std::string error;
        if (!Host::LoadPlugIn(QVSTYLING_MODULE, error))
            throw std::runtime_error(error);
        PassStandIns::Define();
        fUtils.reset(UtilsBoss::QueryUtils<IQvStylingUtils>());
        fDoc.reset(DocumentUtils::NewDocument());
        fDb = ::GetDataBase(fDoc);
        for (const char* name : {"Body", "C"})
            fStyles[name] = TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString(name), kInvalidUID, AttributeBossList());
        fFolder = fTemp.Path();
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        InterfacePtr<ILibraryCmdUtils> libCmds(LibraryUtils::QueryLibraryCmdUtils());
        ILibrary* made = nullptr;
        if (manager->CreateLibrary(IDFile(fFolder + "/Kit.pglb"), &made) != kSuccess)
            throw std::runtime_error("no library");
        fLibrary.reset(made);
        const UIDRef source = Frame("Body");
        if (libCmds->AddPageItems(UIDList(source), fLibrary, PMString("Card"), &fCard) != kSuccess)
            throw std::runtime_error("no library item");
        PageItemUtils::DeleteItems(UIDList(source));
        CmdUtils::ClearHistory(fDb);
        // One untimed application first, so that the smallest size does not pay for first use.
        const UIDList warmUp = Targets(10, 0);
        ThroughEngine(warmUp);
        if (!Styled(warmUp))
            throw std::runtime_error("the engine did not style the targets");
        Remove(warmUp);
    }
    ~Session()
    {
        fLibrary.reset();
        fUtils.reset();
        DocumentUtils::CloseDocument(fDoc);
        fDoc.reset();
        Host::Stop();
    }

    /// A text frame typed Body whose story has the style given.
    UIDRef Frame(const char* style)
    {
        const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb),
                                                            PMRectUtils::Make(0, 0, 100, 40), WideString("one"));
        PassStandIns::SetTextType(frame, "Body");
        InterfacePtr<ITextModel> story(StoryOf(frame));
        InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, 0, story->TotalLength(), fStyles[style],
                                                                   ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
        CmdUtils::ProcessCommand(apply);
        return frame;
    }
    /// n target frames, made first, in a document of at least document frames.
    UIDList Targets(int32 n, int32 document)
    {
        UIDList targets(fDb);
        for (int32 i = 0; i < n; ++i)
            targets.Append(Frame("C").GetUID());
        fOthers = UIDList(fDb);
        for (int32 i = n; i < document; ++i)
            fOthers.Append(Frame("C").GetUID());
        CmdUtils::ClearHistory(fDb);
        SettleAllocator();
        return targets;
    }
    void Remove(const UIDList& targets)
    {
        PageItemUtils::DeleteItems(targets);
        if (fOthers.Length() > 0)
            PageItemUtils::DeleteItems(fOthers);
        CmdUtils::ClearHistory(fDb);
    }

    void ThroughEngine(const UIDList& targets)
    {
        fUtils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary, targets,
                                       PMString("Card"), kTrue);
    }
    void Direct(const UIDList& targets)
    {
        CmdUtils::SequenceContext sequence;
        for (int32 i = 0; i < targets.Length(); ++i) {
            InterfacePtr<ITextModel> story(StoryOf(targets.GetRef(i)));
            InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, 0, story->TotalLength(), fStyles["Body"],
                                                                       ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
            CmdUtils::ProcessCommand(apply);
            InterfacePtr<ICommand> tag(CmdUtils::CreateCommand(ClassID(kSetGildenPersistInfoCmdBoss)));
            InterfacePtr<ISetGildenCmdData> data(tag, PMIID(IID_ISETGILDENCMDDATA));
            data->SetLibraryName(PMString("Kit"));
            data->SetItemName(PMString("Card"));
            tag->SetItemList(UIDList(targets.GetRef(i)));
            CmdUtils::ProcessCommand(tag);
        }
    }
    /// Has the allocator sort what the set-up freed into its bins now: glibc defers that work to the
    /// allocations that follow, and the timed edits would pay for the set-up's garbage (thousands of
    /// freed chunks after 4000 frames, a few after 100). Each large request sorts up to 10000 of them.
    static void SettleAllocator()
    {
        for (int i = 0; i < 64; ++i) {
            void* volatile block = std::malloc(64 << 10);
            std::free(block);
        }
    }

    /// Whether every target's story has the package's style.
    bool Styled(const UIDList& targets)
    {
        for (int32 i = 0; i < targets.Length(); ++i) {
            InterfacePtr<ITextModel> story(StoryOf(targets.GetRef(i)));
            InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
                story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
            if (paras->GetStyleUID(0) != fStyles["Body"])
                return false;
        }
        return true;
    }

private:
    ITextModel* StoryOf(const UIDRef& frame)
    {
        InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
        InterfacePtr<IMultiColumnTextFrame> text(UIDRef(fDb, hier->GetChildUID(0)), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return text->QueryTextModel();
    }

    InterfacePtr<IQvStylingUtils> fUtils;
    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    std::map<std::string, UID> fStyles;
    testkit::TempFolder fTemp{"qvbench"};
    std::string fFolder;
    InterfacePtr<ILibrary> fLibrary;
    LibraryAssetID fCard = kInvalidLibraryAssetID;
    UIDList fOthers;
};

/// Made on first use; stopped in main, before the host's own statics go at exit.
std::unique_ptr<Session> gSession;

Session& TheSession()
{
    if (!gSession)
        gSession.reset(new Session());
    return *gSession;
}

/// The document size of the second table.
constexpr int32 kLargeDocument = 4000;

template <bool kEngine, int32 kDocument>
void BM_ApplyToFrames(benchmark::State& state)
{
    Session& session = TheSession();
    const int32 frames = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        // The cheapest of a few rounds: a round's cost also depends on the heap the rounds before left behind.
        double best = 0;
        for (int round = 0; round < 3; ++round) {
            const UIDList targets = session.Targets(frames, kDocument);
            const double begin = testkit::ThreadSeconds();
            if (kEngine)
                session.ThroughEngine(targets);
            else
                session.Direct(targets);
            const double took = testkit::ThreadSeconds() - begin;
            best = round == 0 ? took : std::min(best, took);
            if (!session.Styled(targets))
                state.SkipWithError("a target was not styled");
            session.Remove(targets);
        }
        state.SetIterationTime(best);
    }
    state.counters["frames"] = frames;
}

// Both ways at one size before the next size, so that each meets the heap the same earlier runs left: run
// after the largest engine size, the smallest direct size would pay for a heap the engine grew.
#define PAGE_ITEM_APPLY_SIZE(frames, document, suffix)                                                           \
    BENCHMARK_TEMPLATE(BM_ApplyToFrames, true, document)                                                         \
        ->Name("Engine" suffix)->Arg(frames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_TEMPLATE(BM_ApplyToFrames, false, document)                                                        \
        ->Name("Direct" suffix)->Arg(frames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
PAGE_ITEM_APPLY_SIZE(100, 0, "");
PAGE_ITEM_APPLY_SIZE(1000, 0, "");
PAGE_ITEM_APPLY_SIZE(4000, 0, "");
PAGE_ITEM_APPLY_SIZE(100, kLargeDocument, "In4000");
PAGE_ITEM_APPLY_SIZE(1000, kLargeDocument, "In4000");
PAGE_ITEM_APPLY_SIZE(4000, kLargeDocument, "In4000");


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    testkit::PerItemReporter reporter("frames", "frame", "Engine", "Direct");
    reporter.AddPair("EngineIn4000", "DirectIn4000");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    gSession.reset();
    benchmark::Shutdown();
    return 0;
}
