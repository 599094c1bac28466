/*
 * Gives scripts objects that stand for a range of a story, and a utils interface on kUtilsBoss
 * that creates and reads them. TextScriptObject is a standalone, reference-counted object rather
 * than a boss. One instance answers IScript, ITextScriptTarget and ITextTarget, and it keeps its
 * story in a WatchedUIDRef so it can report when the story is gone. RegisterTextScriptUtils
 * becomes a host start hook during static initialization. When run, it registers the utils
 * implementation and attaches it to kUtilsBoss.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ITextScriptUtils.h"
#include "ITextTarget.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "ISession.h"
#include "WatchedUIDRef.h"

#include <atomic>

namespace {

/// A script object for a range of a story. Like a text selection, it answers the text target (0x27E) too. It
/// may outlive the story's document: it is gone then, and addresses no story.
class TextScriptObject final : public IScript, public ITextScriptTarget, public ITextTarget
{
public:
    // The reference count starts at 1, which belongs to whoever created the object.
    TextScriptObject(const UIDRef& story, int32 start, int32 end) : fStory(story), fStart(start), fEnd(end) {}

    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        const IPMUnknown* face = nullptr;
        if (iid == PMIID(IID_ISCRIPT))
            face = static_cast<const IScript*>(this);
        else if (iid == PMIID(IID_ITEXTSCRIPTTARGET))
            face = static_cast<const ITextScriptTarget*>(this);
        else if (iid == PMIID(IID_ITEXTTARGET))
            face = static_cast<const ITextTarget*>(this);
        // Only a recognised interface ID counts as a new reference; any other ID returns null
        // without touching the count.
        if (face)
            AddRef();
        return const_cast<IPMUnknown*>(face);
    }
    void AddRef() const override { fCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const override
    {
        // fetch_sub returns the old count, so the release that takes it from 1 to 0 deletes the
        // object. acq_rel orders every earlier use before the deletion.
        if (fCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    ScriptID GetObjectType() const override { return ScriptID(kTextScriptObjectType); }
    // Gone and story answers come from the WatchedUIDRef, so a script holding this object can test
    // IsGone before using the story.
    bool16 IsGone() const override { return fStory.IsGone() ? kTrue : kFalse; }
    UIDRef GetStory() const override { return fStory.Get(); }
    int32 GetStart() const override { return fStart; }
    int32 GetEnd() const override { return fEnd; }
    UIDRef GetTextModel() const override { return fStory.Get(); }
    RangeData GetRange() const override { return RangeData(fStart, fEnd); }
    // Unlike the text selection's target, this object never offers a text focus.
    ITextFocus* QueryTextFocus() const override { return nullptr; }
    ITextModel* QueryTextModel() const override
    {
        return static_cast<ITextModel*>(fStory.Get().Instantiate(PMIID(IID_ITEXTMODEL)));
    }
    bool16 HasTextSelection() const override { return fStory.Get().ExistsInDB() ? kTrue : kFalse; }
    /// Selects through the active context, like the text selection's own target.
    void SelectText(const UIDRef& story, const RangeData& range, bool16 makeVisible) override
    {
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(utils ? utils->QueryActiveSelection() : nullptr);
        if (!manager || !manager->SelectText(story, range) || !makeVisible)
            return;
        InterfacePtr<ITextTarget> selected(
            static_cast<ITextTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTTARGET))));
        // Once the active manager has selected the range, the concrete text target repeats the
        // call so that its own SelectText handles makeVisible.
        if (selected)
            selected->SelectText(story, range, makeVisible);
    }

private:
    // The destructor is private, so the object can be destroyed only through Release.
    ~TextScriptObject() = default;
    const WatchedUIDRef fStory;
    const int32 fStart;
    const int32 fEnd;
    mutable std::atomic<int32> fCount{1};
};

class TextScriptUtils : public CPMUnknown<ITextScriptUtils>
{
public:
    explicit TextScriptUtils(IPMUnknown* boss) : CPMUnknown<ITextScriptUtils>(boss) {}

    ITextModel* QueryTextModel(IScript* object) const override
    {
        InterfacePtr<ITextScriptTarget> target(object, PMIID(IID_ITEXTSCRIPTTARGET));
        // Null when the object does not answer ITextScriptTarget.
        return target ? static_cast<ITextModel*>(target->GetStory().Instantiate(PMIID(IID_ITEXTMODEL))) : nullptr;
    }
    bool16 GetTextRange(IScript* object, int32& start, int32& end) const override
    {
        InterfacePtr<ITextScriptTarget> target(object, PMIID(IID_ITEXTSCRIPTTARGET));
        if (!target)
            return kFalse;
        // start and end are written only on success; on false they keep the caller's values.
        start = target->GetStart();
        end = target->GetEnd();
        return kTrue;
    }
    IScript* CreateTextScriptObject(const UIDRef& story, int32 start, int32 end) const override
    {
        // The caller receives the object's initial reference and must Release it.
        return new TextScriptObject(story, start, end);
    }
};

void RegisterTextScriptUtils()
{
    HostFactories::Register<TextScriptUtils>(kTextScriptUtilsImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITEXTSCRIPTUTILS),
                                                ImplementationID(kTextScriptUtilsImpl));
}

// Registration is queued as a side effect of initializing this flag during static initialization.
const bool gHooked = HostStartHooks::Add(&RegisterTextScriptUtils);

} // namespace
