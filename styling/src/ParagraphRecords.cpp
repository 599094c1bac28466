/*
 * Collects, for each paragraph overlapping a story range, its paragraph style and overrides plus
 * the character-style runs inside it, all read from the story's paragraph and character attribute
 * strands. Collect walks paragraph by paragraph through the paragraph strand and calls CollectRuns
 * for each one. CollectRuns scans runs forward from the paragraph's start and backward from its
 * end. It tags each run that stops inside the paragraph with the delimiter found in the text at
 * that boundary, and then trims the two lists so that each run is kept once. Source bundles the
 * character strand, the text and the database that these steps share.
 */
#include "ParagraphRecords.h"

#include "CQvException.h"
#include "IAttributeStrand.h"
#include "IStrand.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "RunDelimiters.h"
#include "StoryText.h"

#include <algorithm>

namespace ParagraphRecords {

namespace {

/// The parts of a source story that collecting reads.
struct Source
{
    IAttributeStrand* chars;
    // Held by reference, so the StoryText must outlive the Source.
    const StoryText& text;
    IDataBase* database;
};

// A run record that by default reaches the paragraph edge. Forward records count offset from the
// paragraph's start to the run's end; backward records count it from the run's end to the
// paragraph's end. Position is 0 for the first record of its list and 2 for any later one.
CharInfo MakeRun(const Source& source, UID style, const AttributeBossList& overrides, int32 offset, bool first)
{
    CharInfo run;
    run.style = style;
    run.overrides = overrides;
    run.database = source.database;
    run.offset = offset;
    run.position = first ? 0 : 2;
    run.kind = IQvStylingCoreUtils::kToParagraphEdge;
    return run;
}

// Replaces the edge kind set by MakeRun with what the boundary text shows.
void Describe(CharInfo& run, const RunDelimiters::Boundary& b)
{
    run.kind = b.kind;
    run.delimiter = b.delimiter;
    run.delimiterSide = b.delimiterSide;
    run.count = b.count;
}

/// The runs of the paragraph [ps, ps + length): forward from its start, backward from its end, then the
/// two lists cut where they meet in the paragraph's middle.
void CollectRuns(const Source& source, int32 ps, int32 length, ParaInfo& para)
{
    // pe is exclusive: the paragraph occupies [ps, pe).
    const int32 pe = ps + length, total = source.text.TotalLength();
    K2Vector<CharInfo>& forward = para.forwardRuns;
    K2Vector<CharInfo>& backward = para.backwardRuns;

    // Forward scan. Each step reads the run at p, clamps it to the paragraph and stops once a run
    // reaches pe - 1, the paragraph's last position.
    for (int32 p = ps;;) {
        int32 n = 0, s = -1;
        const UID style = source.chars->GetStyleUID(p, &n, &s);
        // The strand may report a run that starts before p; its start is moved up to p.
        s = std::max(s, p);
        n = std::min(n, pe - s); // a run is told within its paragraph
        if (n > 0) {
            CharInfo run = MakeRun(source, style, source.chars->GetRunAttributes(p), s + n - ps, forward.empty());
            // A run ending before pe - 1 stops inside the paragraph. Its delimiter is read from
            // the run's text plus up to two following characters, bounded by the story length:
            // with n = 5 and one character left in the story, six characters are read.
            if (s + n < pe - 1)
                Describe(run, RunDelimiters::DescribeEnd(source.text.Read(s, n + std::min(2, total - s - n)), n));
            forward.push_back(run);
        }
        // An empty run also ends the scan, so a strand that reports no run cannot loop forever.
        if (n <= 0 || s + n >= pe - 1)
            break;
        p = s + n;
    }

    // Backward scan. Each step takes the run holding e - 1 as [s, e), so it starts from pe - 1 and
    // the first record leaves out the paragraph's last position.
    for (int32 e = pe - 1;;) {
        int32 s = -1;
        const UID style = source.chars->GetStyleUID(e - 1, nullptr, &s);
        if (e - s > 0) {
            CharInfo run = MakeRun(source, style, source.chars->GetRunAttributes(e - 1), pe - e, backward.empty());
            if (ps < s) {
                // The first backward record reads one more character, reaching the paragraph's
                // last position. Before is at most 2 and limited by s, so the read never starts
                // ahead of the story's start.
                const int32 m = e - s + (backward.empty() ? 1 : 0);
                const int32 before = std::min(2, s);
                Describe(run, RunDelimiters::DescribeStart(source.text.Read(s - before, before + m), before));
            }
            backward.push_back(run);
        }
        // Stops on an empty run or once a run begins at or before the paragraph start.
        if (e - s <= 0 || ps >= s)
            break;
        e = s;
    }

    // Equal counts describe the same runs: forward record j and backward record c - 1 - j are one run.
    // Keep each run once, forward up to the run after the paragraph's middle, backward after it.
    const size_t c = forward.size();
    // Lists of different lengths do not line up record by record and are both kept whole; empty
    // lists need no trimming.
    if (c != backward.size() || c == 0)
        return;
    // A single run is kept in the backward list only.
    if (c == 1) {
        forward.clear();
        return;
    }
    // Searching from the end, the first j whose forward end offset is not past its backward
    // partner's offset marks the middle. Forward then keeps records 0 to j + 1 and backward its
    // first c - j - 2. For c = 4 and a match at j = 1, forward keeps 3 records and backward 1,
    // four in all.
    for (int32 j = static_cast<int32>(c) - 2; j >= 0; --j)
        if (forward[static_cast<size_t>(j)].offset <= backward[c - 1 - static_cast<size_t>(j)].offset) {
            forward.resize(static_cast<size_t>(j) + 2);
            backward.resize(c - static_cast<size_t>(j) - 2);
            return;
        }
    // No match: every run stays in the backward list.
    forward.clear();
}

} // namespace

void Collect(ITextModel* model, int32 start, int32 end, ParaInfoList& out)
{
    out.clear();
    try {
        InterfacePtr<IStrand> paragraphs(
            model ? static_cast<IStrand*>(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_ISTRAND))) : nullptr);
        InterfacePtr<IAttributeStrand> paraAttrs(
            model ? static_cast<IAttributeStrand*>(
                        model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND)))
                  : nullptr);
        if (!paragraphs || !paraAttrs)
            ThrowMissingInterface("No Strand on Text Model");
        // The character strand is optional; without it, paragraphs are recorded with no runs.
        InterfacePtr<IAttributeStrand> chars(
            static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        const StoryText text(model);
        const Source source{chars.get(), text, ::GetDataBase(model)};

        // Paragraph walk. GetRunLength reports the paragraph holding p and its start; the walk
        // ends past the text or once a paragraph reaches end.
        for (int32 p = start;;) {
            int32 paraStart = -1;
            const int32 length = paragraphs->GetRunLength(p, &paraStart);
            if (length <= 0)
                break; // past the text
            ParaInfo para;
            para.style = paraAttrs->GetStyleUID(p);
            para.overrides = paraAttrs->GetRunAttributes(p);
            para.database = source.database;
            para.start = std::max(paraStart, p);
            para.length = length;
            if (chars)
                CollectRuns(source, para.start, para.length, para);
            out.push_back(std::move(para));
            if (para.start + length >= end)
                break;
            // Continues at the position just after the recorded paragraph.
            p = para.start + length;
        }
    } catch (const CQvException&) {
        // The records collected so far stand.
    }
}

} // namespace ParagraphRecords
