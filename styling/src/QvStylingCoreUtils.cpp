/*
 * Passes paragraph styling from one story to another. GetParagraphStyleSequence collects the
 * paragraph records of a source range and slices them into leading, repeating and trailing lists
 * at the indices that RepeatingBlock::Find returns. ApplyParagraphStyleSequence walks the target
 * range paragraph by paragraph. It lays down the leading records first, then the repeating block
 * cycled over the middle, then the trailing records. ApplyRecord styles each paragraph, and the
 * TextGroups built from the style codes decide which of its steps run.
 */
#include "IQvStylingCoreUtils.h"

#include "CJKGildenHandler.h"
#include "CPMUnknown.h"
#include "CQvException.h"
#include "CharacterRuns.h"
#include "IAttributeStrand.h"
#include "IStrand.h"
#include "ITextModel.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "ParagraphRecords.h"
#include "RepeatingBlock.h"
#include "TextCommands.h"
#include "TextGroups.h"

#include <algorithm>

namespace {

const ClassID kParas(kParaAttrStrandBoss), kChars(kCharAttrStrandBoss);

/// The paragraphs of a target range, one after the other: each as long as the paragraph strand's run at
/// its start, cut at the range's end; the walk ends at the first paragraph shorter than one character.
class TargetParagraphs
{
public:
    TargetParagraphs(IStrand* strand, int32 start, int32 end) : fStrand(strand), fAt(start), fEnd(end) {}

    /// The next paragraph; false when the walk has ended.
    bool Next(int32* start, int32* length)
    {
        if (fEnded)
            return false;
        // A paragraph is the strand's run at fAt, cut at fEnd. For example, in [10, 50) with runs
        // of 25 and 30, the walk gives [10, 35), then [35, 50), then n is 0 and the walk ends.
        const int32 n = fAt < fEnd ? std::min(fStrand->GetRunLength(fAt), fEnd - fAt) : 0;
        if (n < 1) {
            fEnded = true;
            return false;
        }
        *start = fAt;
        *length = n;
        fAt += n;
        return true;
    }

private:
    IStrand* fStrand;
    int32 fAt;
    const int32 fEnd;
    // Once set, Next keeps returning false, so an ended walk never resumes.
    bool fEnded = false;
};

class QvStylingCoreUtils : public CPMUnknown<IQvStylingCoreUtils>
{
public:
    explicit QvStylingCoreUtils(IPMUnknown* boss) : CPMUnknown<IQvStylingCoreUtils>(boss) {}

    void ApplyParagraphStyleSequence(const StyleCodeSelection& codes, ITextModel* target, int32 start, int32 end,
                                     const ParaInfoList& leading, const ParaInfoList& repeating,
                                     const ParaInfoList& trailing) override
    {
        // A null target leaves the strand null and throws, so target is non-null past this check.
        InterfacePtr<IStrand> strand(target ? static_cast<IStrand*>(target->QueryStrand(kParas, PMIID(IID_ISTRAND))) : nullptr);
        if (!strand)
            ThrowMissingInterface("IID_STRAND");
        InterfacePtr<IAttributeStrand> attrs(
            static_cast<IAttributeStrand*>(target->QueryStrand(kParas, PMIID(IID_IATTRIBUTESTRAND))));
        if (!attrs)
            ThrowMissingInterface("IID_ATTRIBUTESTRAND");
        const TextGroups groups(codes);

        int32 count = 0, ps = 0, pl = 0;
        // Counting uses its own walker because a TargetParagraphs cannot be rewound, and fill
        // needs the count before any record is applied.
        for (TargetParagraphs counting(strand, start, end); counting.Next(&ps, &pl);)
            ++count;
        // With 10 paragraphs, 2 leading and 3 trailing records, fill is 5, and a 2-record block
        // gives indices 0, 1, 0, 1, 0. When the ends outnumber the paragraphs, fill is 0 and the
        // trailing records run short.
        const int32 fill = repeating.empty() ? 0 : std::max(0, count - leading.Length() - trailing.Length());

        TargetParagraphs paragraphs(strand, start, end);
        // Returns false once the target's paragraphs are used up, and the callers then return, so
        // any records left over are dropped.
        auto next = [&](const ParaInfo& record) {
            if (!paragraphs.Next(&ps, &pl))
                return false;
            ApplyRecord(groups, record, target, attrs, ps, pl);
            return true;
        };
        for (const ParaInfo& record : leading)
            if (!next(record))
                return;
        for (int32 i = 0; i < fill; ++i)
            if (!next(repeating[static_cast<size_t>(i % repeating.Length())]))
                return;
        for (const ParaInfo& record : trailing)
            if (!next(record))
                return;
    }

    void GetParagraphStyleSequence(ITextModel* source, int32 start, int32 end, ParaInfoList& leading,
                                   ParaInfoList& repeating, ParaInfoList& trailing) override
    {
        // An empty range returns without touching the three output lists.
        if (start == end)
            return;
        ParaInfoList records;
        ParagraphRecords::Collect(source, start, end, records);
        if (records.empty())
            throw CQvException("Source item has no style");
        const RepeatingBlock::Split split = RepeatingBlock::Find(records, [](const ParaInfo& a, const ParaInfo& b) {
            return a.IsEqual(b);
        });
        auto from = [&](int32 i) { return records.begin() + i; };
        leading.assign(from(0), from(split.leading));
        repeating.assign(from(split.leading), from(split.leading + split.length));
        trailing.assign(from(split.trailingStart), records.end());
    }

private:
    /// Lays one record over the target paragraph [ps, ps + pl).
    static void ApplyRecord(const TextGroups& groups, const ParaInfo& record, ITextModel* target,
                            IAttributeStrand* paraAttrs, int32 ps, int32 pl)
    {
        CJKGildenHandler cjk;
        // The character reset runs only when a character group is selected and the paragraph
        // carries no CJK attributes in the character strand.
        if ((groups.characterStyles || groups.characterSettings) && !cjk.HasCJKAttributes(target, kChars, ps, pl))
            CharacterRuns::ResetCharacterStyling(target, ps, pl);
        if (groups.paragraphStyles) {
            // CJK runs are collected before the paragraph style goes on and are laid back
            // afterwards when any were found.
            CJKGildenHandler::SavedRuns saved;
            cjk.CollectCJKRuns(target, ps, pl, saved);
            TextCommands::ApplyStyle(target, ps, pl, record.style, kParas, TextCommands::kKeepCharStyles);
            if (!saved.empty())
                cjk.ReapplyCJKRuns(target, saved);
        }
        if (groups.paragraphSettings) {
            // The paragraph overrides at the paragraph's start, minus those CharacterRuns keeps,
            // are cleared before the record's own overrides are applied.
            AttributeBossList current = paraAttrs->GetRunAttributes(ps);
            CharacterRuns::RemoveKeptAttributes(current);
            if (!current.IsEmpty())
                TextCommands::ClearOverrides(target, ps, pl, current, kParas);
            if (!record.overrides.IsEmpty())
                TextCommands::ApplyOverrides(target, ps, pl, AttributeBossList(record.overrides), kParas);
        }
        // Character runs go last, over a paragraph style that was applied with character styles
        // kept.
        CharacterRuns::Apply(groups, record, target, ps, pl);
    }
};

} // namespace

CREATE_PMINTERFACE(QvStylingCoreUtils, kQvStylingCoreUtilsImpl);
