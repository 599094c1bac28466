// Laying a 3-paragraph source (a head with a bold lead-in up to a tab, a body paragraph bold through its
// colon with a color override, a foot with an italic run after its last ", ") over stories of 1000 and
// 8000 paragraphs through the engine, beside the same host edits made directly on the story. Prints the
// cost per paragraph at each size, its growth from the smallest size, and the ratio to the direct edits.
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttributeStrand.h"
#include "IQvStylingCoreUtils.h"
#include "ISession.h"
#include "IStyleTable.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TestAttrs.h"
#include "TextStory.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "PerItemReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace Code = AttributeCodes;

namespace {

const ClassID kParas(kParaAttrStrandBoss), kChars(kCharAttrStrandBoss);

/// The host with the plug-in loaded, a document with the styles, the source and its sequence.
class Session
{
public:
    Session()
    {
        Host::Start();
        std::string error;
        if (!Host::LoadPlugIn(QVSTYLING_MODULE, error))
            throw std::runtime_error(error);
        TestAttrs::Define();
        fCore.reset(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
        fDoc.reset(DocumentUtils::NewDocument());
        fDb = ::GetDataBase(fDoc);
        if (!fCore || !fDoc)
            throw std::runtime_error("QvStyling's core utilities are not registered");
        for (const char* name : {"Head", "Body", "Foot"})
            fStyles[name] = TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString(name), kInvalidUID, AttributeBossList());
        for (const char* name : {"Bold", "Italic"})
            fStyles[name] = TextStyleUtils::CreateStyle(fDb, kCharacterStyle, PMString(name), kInvalidUID, AttributeBossList());
        InterfacePtr<IStyleTable> table(TextStyleUtils::QueryStyleTable(fDb));
        fStyles["[None]"] = table->GetDefaultStyle(kCharacterStyle);
        fColor = TestAttrs::Make({{TestAttrs::kColor, 6}});

        TextStory* source = Story(TextUtils::CreateStory(fDb, WideString("Chapter\tOne\rItem 1: alpha\rEnd, fin")));
        source->ApplyStyle(kParas, 0, 1, fStyles["Head"], {}, false);
        source->ApplyStyle(kParas, 12, 1, fStyles["Body"], {}, false);
        source->ApplyStyle(kParas, 26, 1, fStyles["Foot"], {}, false);
        source->ApplyStyle(kChars, 0, 7, fStyles["Bold"], {}, false);
        source->ApplyStyle(kChars, 12, 7, fStyles["Bold"], {}, false);
        source->ApplyAttributes(kChars, 12, 7, fColor);
        source->ApplyStyle(kChars, 31, 3, fStyles["Italic"], {}, false);
        fCore->GetParagraphStyleSequence(source, 0, source->TotalLength() - 1, fLeading, fRepeating, fTrailing);
        if (fLeading.size() != 2 || fRepeating.size() != 1 || !fTrailing.empty())
            throw std::runtime_error("unexpected source sequence");
        // The direct edits must give the story the engine gives it.
        TextStory* viaEngine = MakeTarget(6);
        TextStory* direct = MakeTarget(6);
        ThroughEngine(viaEngine);
        Direct(direct);
        if (PersistUtils::WriteBoss(viaEngine) != PersistUtils::WriteBoss(direct))
            throw std::runtime_error("the direct edits differ from the engine's");
        CmdUtils::ClearHistory(fDb);
    }
    ~Session()
    {
        fLeading.clear();
        fRepeating.clear();
        fTrailing.clear();
        fCore.reset();
        DocumentUtils::CloseDocument(fDoc);
        fDoc.reset();
        Host::Stop();
    }

    /// A story of n paragraphs: a title with a tab, "Step i: ..." bodies and a closing paragraph.
    TextStory* MakeTarget(int32 n)
    {
        std::string text = "Title\tof the story";
        for (int32 i = 1; i + 1 < n; ++i)
            text += "\rStep " + std::to_string(i) + ": some words here, and more";
        text += "\rClosing words, the end";
        return Story(TextUtils::CreateStory(fDb, WideString(text.c_str())));
    }

    /// The engine lays the sequence over the whole target in one command sequence.
    void ThroughEngine(TextStory* target)
    {
        StyleCodeSelection codes;
        codes.codes = {Code::kParagraphStyles, Code::kCharacterStyles, Code::kParagraphSettings,
                       Code::kCharacterSettings};
        CmdUtils::SequenceContext sequence;
        fCore->ApplyParagraphStyleSequence(codes, target, 0, target->TotalLength(), fLeading, fRepeating, fTrailing);
    }

    /// The same edits, made on the story directly. The source has no repeating block, so its head and body
    /// lead and its foot repeats: per paragraph the character reset and the paragraph style, then the bold
    /// lead-in up to the tab (head) or through the colon with its color (body) and the plain rest, or the
    /// plain text up to the last ", " and the italic rest (foot).
    void Direct(TextStory* target)
    {
        const int32 total = target->TotalLength();
        int32 index = 0;
        for (int32 ps = 0, pe = 0; ps < total; ps = pe, ++index) {
            target->GetParagraph(ps, nullptr, &pe);
            const char* style = index == 0 ? "Head" : index == 1 ? "Body" : "Foot";
            target->ApplyStyle(kChars, ps, pe - ps, kInvalidUID, {}, false);
            target->ApplyStyle(kParas, ps, pe - ps, fStyles[style], {}, false);
            WideString text;
            target->GetText(ps, pe - ps, text);
            const std::u16string& units = text.UTF16();
            if (index < 2) {
                const int32 lead = static_cast<int32>(index == 0 ? units.find(u'\t') : units.find(u':') + 1);
                target->ApplyStyle(kChars, ps, lead, fStyles["Bold"], {}, false);
                if (index == 1)
                    target->ApplyAttributes(kChars, ps, lead, fColor);
                target->ApplyStyle(kChars, ps + lead, pe - ps - lead, kInvalidUID, {}, false);
            } else {
                const int32 tail = static_cast<int32>(units.rfind(u", ")) + 2;
                target->ApplyStyle(kChars, ps + tail, pe - ps - tail, fStyles["Italic"], {}, false);
                target->ApplyStyle(kChars, ps, tail, kInvalidUID, {}, false);
            }
        }
    }

    IDataBase* DataBase() const { return fDb; }

private:
    TextStory* Story(const UIDRef& ref)
    {
        InterfacePtr<ITextModel> model(ref, PMIID(IID_ITEXTMODEL));
        return dynamic_cast<TextStory*>(model.get()); // the document keeps it
    }

    InterfacePtr<IQvStylingCoreUtils> fCore;
    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    std::map<std::string, UID> fStyles;
    AttributeBossList fColor;
    ParaInfoList fLeading, fRepeating, fTrailing;
};

Session& TheSession()
{
    static Session session;
    return session;
}

template <bool kEngine>
void BM_LaySequence(benchmark::State& state)
{
    Session& session = TheSession();
    const int32 paragraphs = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        TextStory* target = session.MakeTarget(paragraphs);
        const auto begin = std::chrono::steady_clock::now();
        if (kEngine)
            session.ThroughEngine(target);
        else
            session.Direct(target);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        CmdUtils::ClearHistory(session.DataBase());
    }
    state.counters["paragraphs"] = paragraphs;
}

BENCHMARK_TEMPLATE(BM_LaySequence, true)->Name("Engine")->Arg(1000)->Arg(8000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LaySequence, false)->Name("Direct")->Arg(1000)->Arg(8000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    testkit::PerItemReporter reporter("paragraphs", "paragraph", "Engine", "Direct");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
