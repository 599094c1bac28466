#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "ITextModel.h"
#include "ITextUtils.h"
#include "InterfacePtr.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "TableUtils.h"

namespace {

/// The link from a story back to its frames: the frames name their story, so the story's frames are found
/// among the multi-column items of its database. The link is never stored, so it cannot go stale through
/// copies, deletes or undo.
class TextUtilsImpl : public CPMUnknown<ITextUtils>
{
public:
    explicit TextUtilsImpl(IPMUnknown* boss) : CPMUnknown<ITextUtils>(boss) {}

    UIDList GetStoryFrames(const UIDRef& story) const override
    {
        IDataBase* db = story.GetDataBase();
        UIDList frames(db);
        if (!db || !story.GetUID().IsValid() || db->GetClass(story.GetUID()) != ClassID(kTextStoryBoss))
            return frames;
        for (UID uid : db->GetUIDs()) { // ascending UIDs: the order the frames were made
            if (db->GetClass(uid) != ClassID(kMultiColumnItemBoss))
                continue;
            InterfacePtr<IMultiColumnTextFrame> frame(db, uid, PMIID(IID_IMULTICOLUMNTEXTFRAME));
            if (frame && frame->GetTextModelUID() == story.GetUID())
                frames.Append(uid);
        }
        return frames;
    }

    UIDRef GetFirstPageItemOfStory(const UIDRef& story) const override
    {
        const UIDList frames = GetStoryFrames(story);
        if (frames.IsEmpty())
            return UIDRef::gNull;
        IDataBase* db = frames.GetDataBase();
        InterfacePtr<IHierarchy> node(db, frames[0], PMIID(IID_IHIERARCHY));
        const UID parent = node ? node->GetParentUID() : kInvalidUID;
        if (parent.IsValid() && db->GetClass(parent) == ClassID(kSplineItemBoss))
            return UIDRef(db, parent);
        return UIDRef(db, frames[0]);
    }

    void GetOwnedItems(const ITextModel* story, int32 start, int32 end, UIDList& out, bool16) const override
    {
        out = TableUtils::GetTableFramesInRange(::GetUIDRef(story), start, end);
    }
};

void RegisterTextUtils()
{
    HostFactories::Register<TextUtilsImpl>(kTextUtilsImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITEXTUTILS),
                                                ImplementationID(kTextUtilsImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterTextUtils);

} // namespace
