/*
 * Recognises a fixed set of CJK character attribute classes and handles them in text. It can test
 * lists and strand runs for these classes, save each such attribute together with its range,
 * reapply the saved ones, and clear them from a list. StrandRuns pairs a strand's run-length
 * interface with its attribute interface and walks the runs with a callback that can stop the
 * walk. CollectCJKRuns fills SavedRuns and ReapplyCJKRuns consumes them. Each saved run owns a
 * fresh single-attribute list through a shared pointer, so it does not depend on the strand's
 * later state. ExtendOverCJKRun lengthens a range across the neighbouring runs that carry the
 * joining attribute.
 */
#include "CJKGildenHandler.h"

#include "AttributeClassIDs.h"
#include "IAttributeStrand.h"
#include "IStrand.h"
#include "IAttrReport.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TextCommands.h"

#include <algorithm>

namespace {

/// The host's CJK character attribute classes.
const uint32 kCJKAttrClasses[] = {
    kCJKSetting422DAttrBoss, kCJKSetting422EAttrBoss, kCJKSetting4232AttrBoss, kCJKSetting4231AttrBoss,
    kCJKSetting423AAttrBoss, kCJKSetting4238AttrBoss, kCJKSetting4239AttrBoss, kCJKSetting423CAttrBoss,
    kCJKSetting4235AttrBoss, kCJKSetting423EAttrBoss, kCJKSetting423FAttrBoss, kCJKSetting423BAttrBoss,
    kCJKSetting4247AttrBoss, kCJKSetting4252AttrBoss, kCJKSetting4253AttrBoss, kCJKSetting425EAttrBoss,
    kCJKSetting425FAttrBoss, kCJKSetting4260AttrBoss, kCJKSetting427DAttrBoss, kCJKSetting427EAttrBoss,
    kCJKSetting427FAttrBoss, kCJKSetting4280AttrBoss, kCJKSetting4281AttrBoss, kCJKSetting42ADAttrBoss,
    kCJKSetting42AEAttrBoss,
};

/// A strand's runs with their attributes.
struct StrandRuns
{
    // Either pointer is null when the model is null or the strand lacks the interface. IsValid
    // then fails and Walk visits nothing.
    StrandRuns(ITextModel* model, ClassID strandClass)
        : runs(model ? static_cast<IStrand*>(model->QueryStrand(strandClass, PMIID(IID_ISTRAND))) : nullptr),
          attrs(model ? static_cast<IAttributeStrand*>(model->QueryStrand(strandClass, PMIID(IID_IATTRIBUTESTRAND)))
                      : nullptr)
    {
    }
    bool IsValid() const { return runs && attrs; }

    /// Calls f(position, run length from there, attributes) for each run over [start, end) while f returns
    /// true.
    template <class F>
    void Walk(int32 start, int32 end, F f) const
    {
        for (int32 at = start; IsValid() && at < end;) {
            const int32 n = runs->GetRunLength(at);
            // A run length of zero or less ends the walk, since at would otherwise never advance.
            if (n <= 0 || !f(at, n, attrs->GetRunAttributes(at)))
                return;
            // Runs can reach past end, and f receives the full length n, so callers clip it
            // themselves.
            at += n;
        }
    }

    InterfacePtr<IStrand> runs;
    InterfacePtr<IAttributeStrand> attrs;
};

} // namespace

CJKGildenHandler::~CJKGildenHandler() = default;

bool16 CJKGildenHandler::IsCJKAttribute(ClassID cls) const
{
    for (uint32 c : kCJKAttrClasses)
        if (cls == ClassID(c))
            return kTrue;
    return kFalse;
}

bool16 CJKGildenHandler::ContainsCJKAttributes(const AttributeBossList& list) const
{
    if (list.IsEmpty())
        return kFalse;
    for (uint32 c : kCJKAttrClasses)
        if (list.ContainsAttribute(ClassID(c)))
            return kTrue;
    return kFalse;
}

void CJKGildenHandler::ClearCJKAttributes(AttributeBossList& list) const
{
    for (uint32 c : kCJKAttrClasses)
        list.ClearOverride(ClassID(c));
}

bool16 CJKGildenHandler::HasCJKAttributes(ITextModel* model, ClassID strandClass, int32 start, int32 length) const
{
    bool16 found = kFalse;
    // The callback returns false once a CJK class has been seen, so the walk stops at the first
    // run that holds one. A length of zero or less walks nothing and gives kFalse.
    StrandRuns(model, strandClass).Walk(start, start + length, [&](int32, int32, const AttributeBossList& attrs) {
        for (int32 i = 0; i < attrs.CountBosses() && !found; ++i)
            found = IsCJKAttribute(attrs.GetClassN(i));
        return !found;
    });
    return found;
}

void CJKGildenHandler::CollectCJKRuns(ITextModel* model, int32 start, int32 length, SavedRuns& runs) const
{
    const int32 end = start + length;
    // Saved lengths are clipped to end. For example, with start 10 and length 20, end is 30. A run
    // at 25 of length 12 is saved as starting at 25 with length min(12, 30 - 25) = 5.
    StrandRuns(model, ClassID(kCharAttrStrandBoss)).Walk(start, end, [&](int32 at, int32 n, const AttributeBossList& attrs) {
        for (int32 i = 0; i < attrs.CountBosses(); ++i) {
            InterfacePtr<IAttrReport> attr(static_cast<IAttrReport*>(attrs.QueryBossN(i, PMIID(IID_IATTRREPORT))));
            if (!attr || !IsCJKAttribute(attrs.GetClassN(i)))
                continue;
            // A new list per attribute means each saved run reapplies just that one attribute. It
            // also gives each entry a distinct list pointer, which is the multiset's order key.
            auto list = std::make_shared<AttributeBossList>();
            list->ApplyAttribute(attr);
            runs.insert(SavedRun{list, at, std::min(n, end - at)});
        }
        return true;
    });
}

void CJKGildenHandler::ReapplyCJKRuns(ITextModel* model, const SavedRuns& runs) const
{
    // Runs are applied in the set's pointer order, not in text order.
    for (const SavedRun& run : runs)
        TextCommands::ApplyOverrides(model, run.start, run.length, *run.list, ClassID(kCharAttrStrandBoss));
}

int32 CJKGildenHandler::ExtendOverCJKRun(ITextModel* model, int32 position, int32 length, const AttributeBossList&) const
{
    const StrandRuns chars(model, ClassID(kCharAttrStrandBoss));
    if (!chars.IsValid())
        return length;
    // When the run at the position lacks the joining class, the length is returned unchanged. The
    // length of that first run is never added to the result.
    const int32 first = chars.runs->GetRunLength(position);
    if (first <= 0 || !chars.attrs->GetRunAttributes(position).ContainsAttribute(ClassID(kJoiningAttrClass)))
        return length;
    int32 extra = 0;
    // For example, with position 5 and a first run of 3 that holds the class, the walk starts at
    // 8. Following runs of 4 and 2 that hold the class are added, and the walk stops at the first
    // run without it, so the result is length + 6.
    chars.Walk(position + first, chars.runs->GetStrandLength(), [&](int32, int32 n, const AttributeBossList& attrs) {
        if (!attrs.ContainsAttribute(ClassID(kJoiningAttrClass)))
            return false;
        extra += n;
        return true;
    });
    return length + extra;
}
