/*
 * Lays a paragraph record's character runs over a target paragraph, and clears character styling
 * ahead of that. RunLayer holds the paragraph bounds and makes two passes over them. Forward walks
 * the forward runs from the paragraph start, leaving in fPosition where it stopped and in fCJKEnd
 * the end of any CJK run it widened over. Backward then walks the backward runs from the paragraph
 * end down to that position, so the two passes must run on one RunLayer and in that order.
 * ResetCharacterStyling sets the document's default character style and clears run overrides,
 * sparing the attributes that RemoveKeptAttributes filters out.
 */
#include "CharacterRuns.h"

#include "CJKGildenHandler.h"
#include "IAttributeStrand.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IStrand.h"
#include "IStyleTable.h"
#include "IAttrReport.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "RunDelimiters.h"
#include "StoryText.h"
#include "TextCommands.h"

#include <algorithm>

namespace CharacterRuns {

namespace {

// The character attribute strand that every style, override and run query in this file targets.
const ClassID kChars(kCharAttrStrandBoss);

/// The target paragraph and what is applied to it.
class RunLayer
{
public:
    // fEnd is one past the paragraph's last character; for example, ps 10 and pl 20 give fEnd 30.
    RunLayer(const TextGroups& groups, ITextModel* target, int32 ps, int32 pl)
        : fGroups(groups), fTarget(target), fText(target), fStart(ps), fLength(pl), fEnd(ps + pl)
    {
    }

    void Forward(const K2Vector<CharInfo>& runs);
    void Backward(const K2Vector<CharInfo>& runs);

private:
    /// The character style and the character settings of a run over [start, end), clipped to the paragraph.
    void ApplyStyle(const CharInfo& run, int32 start, int32 end);
    void ApplySettings(const AttributeBossList& list, int32 start, int32 end);

    // Held by reference, so the groups must outlive the RunLayer.
    const TextGroups& fGroups;
    ITextModel* fTarget;
    StoryText fText;
    CJKGildenHandler fCJK;
    const int32 fStart, fLength, fEnd;
    // Set by Forward to where its runs stopped, and read by Backward as the lower bound of its
    // walk.
    int32 fPosition = 0;
    /// The end of the CJK run met by the forward pass (-1: none).
    int32 fCJKEnd = -1;
};

// Clipping means a run that starts before the paragraph or runs past it touches only the
// paragraph's part; a range that clips to nothing applies nothing.
void RunLayer::ApplyStyle(const CharInfo& run, int32 start, int32 end)
{
    start = std::max(start, fStart);
    end = std::min(end, fEnd);
    if (end > start)
        TextCommands::ApplyStyle(fTarget, start, end - start, run.style, kChars,
                                 TextCommands::kClearConflicting | TextCommands::kKeepCharStyles);
}

void RunLayer::ApplySettings(const AttributeBossList& list, int32 start, int32 end)
{
    start = std::max(start, fStart);
    end = std::min(end, fEnd);
    if (end > start && !list.IsEmpty())
        TextCommands::ApplyOverrides(fTarget, start, end - start, list, kChars);
}

// Each run's length r advances p even when a shorter span v is applied, so later runs start where
// the record's description puts them.
void RunLayer::Forward(const K2Vector<CharInfo>& runs)
{
    int32& p = fPosition;
    p = fStart;
    int32 cut = 0;
    for (const CharInfo& run : runs) {
        // A run at position 0 starts again from the paragraph start.
        if (run.position == 0)
            p = fStart;
        int32 r = 0, runCut = 0;
        if (run.kind == IQvStylingCoreUtils::kToParagraphEdge) {
            r = fEnd - p;
        } else if (run.kind == IQvStylingCoreUtils::kCharacterCount) {
            r = run.count;
            // Clips to the rest of the paragraph: with fStart 10, fLength 20, p 25 and a count of
            // 8, 8 + 25 - 10 = 23 exceeds 20, so r becomes 30 - 25 = 5.
            if (fLength < r + p - fStart)
                r = fEnd - p;
        } else {
            const int32 dl = run.delimiter.NumUTF16TextChars();
            // Searches only the text from p to the paragraph end for the run's count-th delimiter.
            const int32 i = RunDelimiters::Find(fText.Read(p, fEnd - p), run.delimiter, run.count, true);
            // The two sides give lengths that differ by twice the delimiter length less one; only
            // the other side records the delimiter length as cut.
            if (i >= 0 && run.delimiterSide) {
                r = i - dl + 1;
            } else if (i >= 0) {
                r = i + dl;
                runCut = dl;
            } else if (run.delimiter.UTF16() == u" " && fEnd >= 1 && fTarget->GetChar(fEnd - 1) == kTextChar_CR) {
                r = fEnd - p;
            } else {
                break;
            }
        }
        int32 v = std::min(fLength, r);
        v = std::min(v, fEnd - p);
        if (fGroups.characterStyles)
            ApplyStyle(run, p, p + v);
        if (fGroups.characterSettings) {
            AttributeBossList list(run.overrides);
            // CJK settings may widen the span used for the settings only, since the style was
            // applied first; the end of that span is kept so Backward can start its settings
            // there.
            if (fCJK.ContainsCJKAttributes(list)) {
                v = fCJK.ExtendOverCJKRun(fTarget, p, v, list);
                fCJKEnd = p + v;
            }
            // CJK attributes leave the list whether or not the span was widened, so they are never
            // applied as plain overrides.
            fCJK.ClearCJKAttributes(list);
            ApplySettings(list, p, p + v);
        }
        p += r;
        cut = runCut;
        // Reaching the paragraph end stops the pass even if runs remain.
        if (p >= fEnd)
            break;
    }
    // A last run that ended with its delimiter leaves the delimiter to the backward runs.
    if (p >= fStart + cut)
        p -= cut;
}

void RunLayer::Backward(const K2Vector<CharInfo>& runs)
{
    // Forward must have run first on this RunLayer.
    const int32 p = fPosition;
    // Nothing is left for the backward runs when the forward pass reached the paragraph end.
    if (p >= fEnd)
        return;
    int32 e = fEnd;
    for (const CharInfo& run : runs) {
        // Stops once the backward walk meets the forward pass's stopping point.
        if (p >= e)
            break;
        if (run.position == 0)
            e = fEnd;
        int32 r = 0;
        if (run.kind == IQvStylingCoreUtils::kToParagraphEdge) {
            // Measured from e down to the paragraph start.
            r = e - fStart;
        } else if (run.kind == IQvStylingCoreUtils::kCharacterCount) {
            r = run.count;
            if (fLength < r + p - fStart)
                r = fEnd - p;
        } else {
            // Searches backward within [p, e), so a backward run never reaches into text the
            // forward runs took; d counts characters from the match index to e.
            const std::u16string t = fText.Read(p, e - p);
            const int32 i = RunDelimiters::Find(t, run.delimiter, run.count, false);
            if (i < 0)
                break;
            const int32 d = static_cast<int32>(t.size()) - i, dl = run.delimiter.NumUTF16TextChars();
            r = run.delimiterSide ? d - dl : d + dl - 1;
        }
        int32 g = std::min(fLength, r);
        // Keeps the span inside the paragraph, as in Forward.
        if (fLength < g + p - fStart)
            g = fEnd - p;
        if (fGroups.characterStyles)
            ApplyStyle(run, e - g, e);
        if (fGroups.characterSettings) {
            AttributeBossList list(run.overrides);
            fCJK.ClearCJKAttributes(list);
            int32 from = e - g;
            // When a forward CJK span ended before this run's start, the settings stretch back to
            // that end.
            if (fCJKEnd > 0 && fCJKEnd < from)
                from = fCJKEnd;
            ApplySettings(list, from, e);
        }
        // Each run moves e down by its full length r.
        e -= r;
    }
}

// Resolves the database, its root document and the style table of its workspace; any step that
// fails gives kInvalidUID.
UID DefaultCharacterStyle(ITextModel* target)
{
    IDataBase* db = ::GetDataBase(target);
    InterfacePtr<IDocument> doc(db ? static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), PMIID(IID_IDOCUMENT))) : nullptr);
    InterfacePtr<IStyleTable> styles(doc ? static_cast<IStyleTable*>(doc->GetDocWorkSpace().Instantiate(PMIID(IID_ISTYLETABLE)))
                                         : nullptr);
    return styles ? styles->GetDefaultStyle(kCharacterStyle) : kInvalidUID;
}

} // namespace

void Apply(const TextGroups& groups, const ParaInfo& record, ITextModel* target, int32 ps, int32 pl)
{
    // Forward must come before Backward, which reads the position and CJK end that Forward leaves.
    RunLayer layer(groups, target, ps, pl);
    layer.Forward(record.forwardRuns);
    layer.Backward(record.backwardRuns);
}

// The default style is applied over the whole range first; the loop then clears overrides one run
// at a time.
void ResetCharacterStyling(ITextModel* target, int32 start, int32 length)
{
    TextCommands::ApplyStyle(target, start, length, DefaultCharacterStyle(target), kChars,
                             TextCommands::kClearConflicting | TextCommands::kKeepCharStyles);
    InterfacePtr<IStrand> runs(static_cast<IStrand*>(target->QueryStrand(kChars, PMIID(IID_ISTRAND))));
    InterfacePtr<IAttributeStrand> attrs(static_cast<IAttributeStrand*>(target->QueryStrand(kChars, PMIID(IID_IATTRIBUTESTRAND))));
    const int32 end = start + length;
    // Does nothing if either strand interface is missing; each step covers one run clipped to the
    // range end.
    for (int32 at = start; runs && attrs && at < end;) {
        const int32 n = std::min(runs->GetRunLength(at), end - at);
        // A run of no length stops the walk instead of looping forever at the same position.
        if (n <= 0)
            break;
        AttributeBossList overrides = attrs->GetRunAttributes(at);
        // Kept (sharable) attributes stay on the text; only the others are cleared.
        RemoveKeptAttributes(overrides);
        if (!overrides.IsEmpty())
            TextCommands::ClearOverrides(target, at, n, overrides, kChars);
        at += n;
    }
}

void RemoveKeptAttributes(AttributeBossList& list)
{
    AttributeBossList kept;
    // Sharable attributes are gathered first, then removed from the list in one call.
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        InterfacePtr<IAttrReport> attr(static_cast<IAttrReport*>(list.QueryBossN(i, PMIID(IID_IATTRREPORT))));
        if (attr && attr->IsSharable())
            kept.ApplyAttribute(attr);
    }
    list.ClearOverrides(kept);
}

} // namespace CharacterRuns
