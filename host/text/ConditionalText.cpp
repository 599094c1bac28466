/*
 * Provides conditional text: a persistent condition attribute that holds a normalised list of
 * names, and a facade on the utilities boss that applies or reads conditions over a story range.
 * Changes go through the story's ITextModelCmds inside one command sequence, and the range is
 * split at thread ends so that no command spans two threads. With removeExisting, each piece gets
 * a single override or clear command. Otherwise every character run's existing names are read
 * first, merged with the new ones and re-applied run by run. RegisterConditionalText runs as a
 * host start hook and registers both implementations, the attribute boss, and the facade on the
 * utilities boss.
 */
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "FactoryTemplates.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IAttributeStrand.h"
#include "IConditionAttr.h"
#include "IConditionalTextFacade.h"
#include "IItemLockData.h"
#include "IPMStream.h"
#include "ITextModel.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <vector>

namespace {

// Drops empty names, sorts with Compare(kTrue, ...), and removes repeats under the same
// comparison; e.g. {"b", "", "a", "b"} becomes {"a", "b"}.
K2Vector<PMString> Normalised(const K2Vector<PMString>& names)
{
    std::vector<PMString> sorted;
    for (const PMString& n : names)
        if (!n.IsEmpty())
            sorted.push_back(n);
    std::sort(sorted.begin(), sorted.end(), [](const PMString& a, const PMString& b) { return a.Compare(kTrue, b) < 0; });
    // std::unique only removes adjacent repeats, which is why the sort has to come first.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const PMString& a, const PMString& b) { return a.Compare(kTrue, b) == 0; }),
                 sorted.end());
    K2Vector<PMString> out;
    for (const PMString& n : sorted)
        out.push_back(n);
    return out;
}

class ConditionAttr : public CPMUnknown<IConditionAttr>
{
public:
    explicit ConditionAttr(IPMUnknown* boss) : CPMUnknown<IConditionAttr>(boss) {}

    K2Vector<PMString> GetConditions() const override { return fNames; }
    void SetConditions(const K2Vector<PMString>& names) override
    {
        PreDirty();
        fNames = Normalised(names);
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        // When writing, n is the real count; when reading, XferInt32 overwrites it with the stored
        // count, and the names follow.
        int32 n = fNames.Length();
        s->XferInt32(n);
        if (s->IsReading()) {
            fNames.clear();
            // Stops once the stream goes bad, so a damaged count does not drive further reads.
            for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
                PMString name;
                name.ReadWrite(s);
                fNames.push_back(name);
            }
        } else {
            for (PMString& name : fNames)
                name.ReadWrite(s);
        }
    }

private:
    K2Vector<PMString> fNames;
};

/// A list of one condition attribute with the names.
AttributeBossList ConditionList(const K2Vector<PMString>& names)
{
    AttributeBossList list;
    InterfacePtr<IConditionAttr> attr(
        static_cast<IConditionAttr*>(CreateObject(ClassID(kConditionAttrBoss), PMIID(IID_ICONDITIONATTR))));
    // If creation fails, the list stays empty.
    if (attr) {
        attr->SetConditions(names);
        list.ApplyAttribute(attr);
    }
    return list;
}

K2Vector<PMString> ConditionsAt(const ITextModel* model, int32 index, int32* countToRunEnd)
{
    InterfacePtr<IAttributeStrand> chars(model, PMIID(IID_IATTRIBUTESTRAND));
    InterfacePtr<IConditionAttr> attr(
        chars ? static_cast<IConditionAttr*>(chars->QueryAttributeAt(index, ClassID(kConditionAttrBoss),
                                                                     PMIID(IID_ICONDITIONATTR)))
              : nullptr);
    // Zeroed first so the caller sees 0 when there is no strand; only the count is taken from
    // GetRunAttributes, and its list is discarded.
    if (countToRunEnd) {
        *countToRunEnd = 0;
        if (chars)
            chars->GetRunAttributes(index, countToRunEnd);
    }
    return attr ? attr->GetConditions() : K2Vector<PMString>();
}

class ConditionalTextFacade : public CPMUnknown<IConditionalTextFacade>
{
public:
    explicit ConditionalTextFacade(IPMUnknown* boss) : CPMUnknown<IConditionalTextFacade>(boss) {}

    ErrorCode ApplyConditionsToText(const UIDRef& story, int32 start, int32 end, const K2Vector<PMString>& conditions,
                                    bool16 removeExisting) override
    {
        InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
        InterfacePtr<ITextModelCmds> cmds(story, PMIID(IID_ITEXTMODELCMDS));
        // end may equal TotalLength; any other end outside [start, TotalLength] is rejected.
        if (!model || !cmds || start < 0 || end < start || end > model->TotalLength())
            return kTextRangeError;
        InterfacePtr<IItemLockData> lock(story, PMIID(IID_IITEMLOCKDATA));
        // kTrue asks whether any lock is on, attribute lock included.
        if (lock && lock->IsLocked(kTrue))
            return kItemLockedError;
        // This check comes after validation, so an empty range at a bad position still reports an
        // error.
        if (start == end)
            return kSuccess;
        const K2Vector<PMString> names = Normalised(conditions);
        // Groups the commands of every piece into one sequence.
        CmdUtils::SequenceContext seq;
        ErrorCode result = kSuccess;
        // One piece per thread, so that no command spans threads.
        for (int32 at = start; at < end && result == kSuccess;) {
            InterfacePtr<ITextThread> thread(model->QueryThreadAt(at));
            // E.g. start 0, end 50, and a thread ending at 20 give the pieces [0,20) and then
            // [20,50) if the next thread reaches 50; with no thread the rest is one piece.
            const int32 pieceEnd = thread ? std::min(end, thread->GetTextEnd()) : end;
            // Guards against a thread end that would not advance at, which would otherwise loop
            // forever.
            if (pieceEnd <= at)
                return Fail(kTextRangeError);
            if (removeExisting)
                result = ProcessOne(removeExisting && names.empty()
                                        ? cmds->ClearOverridesCmd(at, pieceEnd - at, ConditionList(names),
                                                                  ClassID(kCharAttrStrandBoss))
                                        : cmds->ApplyOverridesCmd(at, pieceEnd - at, ConditionList(names),
                                                                  ClassID(kCharAttrStrandBoss)));
            else
                result = AddToRuns(model, cmds, at, pieceEnd, names);
            at = pieceEnd;
        }
        return result;
    }

    K2Vector<PMString> GetConditions(const UIDRef& story, int32 index) const override
    {
        InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
        if (!model || index < 0 || index >= model->TotalLength())
            return K2Vector<PMString>();
        return ConditionsAt(model, index, nullptr);
    }

private:
    // Records the error globally as well as returning it.
    static ErrorCode Fail(ErrorCode error)
    {
        ErrorUtils::PMSetGlobalErrorCode(error);
        return error;
    }

    static ErrorCode ProcessOne(ICommand* made)
    {
        // Takes over the reference the factory call returned; a null command counts as kFailure.
        InterfacePtr<ICommand> cmd(made);
        return cmd ? CmdUtils::ProcessCommand(cmd) : Fail(kFailure);
    }

    /// Adds the names to each character run of [start, end).
    static ErrorCode AddToRuns(ITextModel* model, ITextModelCmds* cmds, int32 start, int32 end,
                               const K2Vector<PMString>& names)
    {
        struct Piece
        {
            int32 start, length;
            K2Vector<PMString> names;
        };
        std::vector<Piece> pieces; // read every run first: applying merges and splits runs
        for (int32 at = start; at < end;) {
            int32 toRunEnd = 0;
            K2Vector<PMString> merged = ConditionsAt(model, at, &toRunEnd);
            // At least 1 so the loop always advances, even when the count is 0, and clipped to the
            // range; e.g. 30 left in the run with end - at = 10 gives 10.
            const int32 length = std::max<int32>(1, std::min(toRunEnd, end - at));
            for (const PMString& n : names)
                merged.push_back(n);
            // Normalising drops the names a run already had.
            pieces.push_back({at, length, Normalised(merged)});
            at += length;
        }
        for (const Piece& p : pieces) {
            // Only possible when the run had no names and none are added, so there is nothing to
            // apply.
            if (p.names.empty())
                continue;
            const ErrorCode result = ProcessOne(
                cmds->ApplyOverridesCmd(p.start, p.length, ConditionList(p.names), ClassID(kCharAttrStrandBoss)));
            if (result != kSuccess)
                return result;
        }
        return kSuccess;
    }
};

void RegisterConditionalText()
{
    using namespace HostFactories;
    RegisterPersistent<ConditionAttr>(kConditionAttrImpl);
    Register<ConditionalTextFacade>(kConditionalTextFacadeImpl);
    DefineClass(kConditionAttrBoss, "kConditionAttrBoss", {{IID_ICONDITIONATTR, kConditionAttrImpl}});
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ICONDITIONALTEXTFACADE),
                                                ImplementationID(kConditionalTextFacadeImpl));
}

// Evaluated during static initialisation, which queues the registration for host start.
const bool gHooked = HostStartHooks::Add(&RegisterConditionalText);

} // namespace
