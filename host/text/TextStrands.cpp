/*
 * Gives the story boss run views of its paragraph and character strands and a chunked view of its
 * text, and registers them at host start. Each view reads the boss's ITextModel or
 * IAttributeStrand on every call and keeps no state of its own. QueryStrandView maps a strand
 * class and interface pair to the boss interface that serves it, so a strand query made of the
 * text model reaches these objects.
 */
#include "TextStrands.h"

#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IAttributeStrand.h"
#include "IStrand.h"
#include "ITextDataStrand.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <algorithm>

namespace {

/// Units of one chunk of stored text, as the text-data strand hands them out.
constexpr int32 kChunkUnits = 1024;

/// Paragraphs as runs (IStrand of kParaAttrStrandBoss, on the story boss).
class ParaStrandRuns : public CPMUnknown<IStrand>
{
public:
    explicit ParaStrandRuns(IPMUnknown* boss) : CPMUnknown<IStrand>(boss) {}

    // The run is the paragraph that holds the position, but the length is counted from the
    // position to the paragraph's end, not from the run start. If the paragraph is reported as
    // start 10 and end 25, position 14 gives runStart 10 and length 11.
    int32 GetRunLength(int32 position, int32* runStart) const override
    {
        InterfacePtr<ITextModel> model(this, PMIID(IID_ITEXTMODEL));
        int32 start = -1, end = 0;
        if (!model || !model->GetParagraph(position, &start, &end)) {
            if (runStart)
                *runStart = -1;
            return 0;
        }
        if (runStart)
            *runStart = start;
        return end - position;
    }
    int32 GetStrandLength() const override
    {
        InterfacePtr<ITextModel> model(this, PMIID(IID_ITEXTMODEL));
        return model ? model->TotalLength() : 0;
    }
};

/// Character attribute runs (IStrand of kCharAttrStrandBoss, on the story boss).
class CharStrandRuns : public CPMUnknown<IStrand>
{
public:
    explicit CharStrandRuns(IPMUnknown* boss) : CPMUnknown<IStrand>(boss) {}

    // Start and length come from the attribute strand's run at the position. Without that
    // interface the result is 0, with runStart -1.
    int32 GetRunLength(int32 position, int32* runStart) const override
    {
        InterfacePtr<IAttributeStrand> strand(this, PMIID(IID_ITEXTATTRIBUTES));
        int32 count = 0, start = -1;
        if (strand)
            strand->GetRunAttributes(position, &count, &start);
        if (runStart)
            *runStart = start;
        return count;
    }
    int32 GetStrandLength() const override
    {
        InterfacePtr<ITextModel> model(this, PMIID(IID_ITEXTMODEL));
        return model ? model->TotalLength() : 0;
    }
};

/// The story's text in chunks of kChunkUnits (ITextDataStrand, on the story boss).
class TextDataStrand : public CPMUnknown<ITextDataStrand>
{
public:
    explicit TextDataStrand(IPMUnknown* boss) : CPMUnknown<ITextDataStrand>(boss) {}

    // Appends at most maxUnits units, stopping at the end of the position's chunk, and returns how
    // many were appended. It returns 0 and leaves out unchanged when the position is outside the
    // text or the read fails. For example, with total 3000, position 1500 and maxUnits 2000, the
    // chunk is [1024, 2048), so n = min(2000, 548) = 548.
    int32 AppendChunk(int32 position, int32 maxUnits, WideString& out) const override
    {
        InterfacePtr<ITextModel> model(this, PMIID(IID_ITEXTMODEL));
        int32 start = 0;
        const int32 length = GetChunkLength(position, &start);
        const int32 n = std::min(maxUnits, start + length - position);
        WideString units;
        if (n <= 0 || !model || !model->GetText(position, n, units))
            return 0;
        out.Append(units);
        return n;
    }
    int32 GetChunkLength(int32 position, int32* chunkStart) const override
    {
        InterfacePtr<ITextModel> model(this, PMIID(IID_ITEXTMODEL));
        const int32 total = model ? model->TotalLength() : 0;
        if (position < 0 || position >= total) {
            if (chunkStart)
                *chunkStart = -1;
            return 0;
        }
        // Chunks start on multiples of kChunkUnits, and the last one is cut at the text's end.
        // With total 2500, position 2100 gives start 2048 and length min(1024, 452) = 452.
        const int32 start = position - position % kChunkUnits;
        if (chunkStart)
            *chunkStart = start;
        return std::min(kChunkUnits, total - start);
    }
};

// Adds the three implementations to kTextStoryBoss under host-only interface IDs; QueryStrandView
// then maps strand queries onto those IDs.
void AtHostStart()
{
    using namespace HostFactories;
    Register<ParaStrandRuns>(kParaStrandRunsImpl);
    Register<CharStrandRuns>(kCharStrandRunsImpl);
    Register<TextDataStrand>(kTextDataStrandImpl);
    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kTextStoryBoss), PMIID(IID_IPARASTRANDRUNS), ImplementationID(kParaStrandRunsImpl));
    om.AddInterfaceToClass(ClassID(kTextStoryBoss), PMIID(IID_ICHARSTRANDRUNS), ImplementationID(kCharStrandRunsImpl));
    om.AddInterfaceToClass(ClassID(kTextStoryBoss), PMIID(IID_ITEXTDATASTRAND), ImplementationID(kTextDataStrandImpl));
}

const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace

namespace TextStrands {

// Returns a new reference or null. Only two kinds of request are served: IID_ISTRAND with the
// paragraph or character strand class, and IID_ITEXTDATASTRAND with kTextDataStrandBoss.
IPMUnknown* QueryStrandView(const ITextModel* model, ClassID strandClass, PMIID iid)
{
    if (!model)
        return nullptr;
    if (iid == PMIID(IID_ISTRAND)) {
        if (strandClass == ClassID(kParaAttrStrandBoss))
            return model->QueryInterface(PMIID(IID_IPARASTRANDRUNS));
        if (strandClass == ClassID(kCharAttrStrandBoss))
            return model->QueryInterface(PMIID(IID_ICHARSTRANDRUNS));
    }
    if (iid == PMIID(IID_ITEXTDATASTRAND) && strandClass == ClassID(kTextDataStrandBoss))
        return model->QueryInterface(PMIID(IID_ITEXTDATASTRAND));
    return nullptr;
}

} // namespace TextStrands
