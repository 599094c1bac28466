/*
 * Persistent implementations of a document boss: the document's workspace UID and name, and its
 * list of story UIDs. Both are read and written through ReadWrite and registered with their boss
 * classes by RegisterDocumentImplementations. Each setter calls PreDirty only when its value
 * really changes, and before changing it. The story list can also hand its state to undo as a
 * shared copy and take one back.
 */
#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "HostFactories.h"
#include "IPMStream.h"
#include "IStoryList.h"
#include "K2Vector.h"
#include "KeptState.h"
#include "PersistUtils.h"
#include "SharedUIDList.h"

namespace {

/// The document of a database (persistent): its workspace and its name.
class Document : public CPMUnknown<IDocument>
{
public:
    explicit Document(IPMUnknown* boss) : CPMUnknown<IDocument>(boss) {}

    UIDRef GetDocWorkSpace() const override
    {
        return fWorkSpace.IsValid() ? UIDRef(GetDataBaseOf(this), fWorkSpace) : UIDRef::gNull;
    }
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override
    {
        // Equal names return early, so PreDirty is not called and the database's PreDirty count
        // does not grow.
        if (name == fName)
            return;
        PreDirty();
        fName = name;
    }
    void SetDocWorkSpace(UID workspace) override
    {
        if (workspace == fWorkSpace)
            return;
        PreDirty();
        fWorkSpace = workspace;
    }

    // One function serves both reading and writing. The UID goes through a plain uint32 because
    // XferID takes the number, and the workspace comes before the name, which fixes the stored
    // layout.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        uint32 ws = fWorkSpace.Get();
        s->XferID(ws);
        fWorkSpace = UID(ws);
        fName.ReadWrite(s);
    }

private:
    static IDataBase* GetDataBaseOf(const IPMUnknown* self);
    UID fWorkSpace;
    PMString fName;
};

/// The stories of a document (persistent), in shared chunks, so that undo keeps the list (IKeptState) by
/// sharing it and adding or removing a story costs the same for any number of stories.
class StoryList : public CPMUnknown<IStoryList>, public IKeptState
{
public:
    explicit StoryList(IPMUnknown* boss) : CPMUnknown<IStoryList>(boss) {}

    int32 GetUserAccessibleStoryCount() const override { return fStories.Length(); }
    UIDRef GetNthUserAccessibleStoryUID(int32 n) const override
    {
        if (n < 0 || n >= fStories.Length())
            return UIDRef::gNull;
        return UIDRef(::GetDataBase(this), fStories[static_cast<size_t>(n)]);
    }
    void AddStory(UID story) override
    {
        // A story already listed is not added twice, and no PreDirty is called for it.
        if (fStories.Location(story) >= 0)
            return;
        PreDirty();
        fStories.PushBack(story);
    }
    void RemoveStory(UID story) override
    {
        const int32 at = fStories.Location(story);
        if (at < 0)
            return;
        PreDirty();
        fStories.Erase(at);
    }

    void ReadWrite(IPMStream* s, ImplementationID) { fStories.ReadWrite(s); }

    std::shared_ptr<const void> KeepState() const override { return std::make_shared<const SharedUIDList>(fStories); }
    void PutState(const std::shared_ptr<const void>& kept) override
    {
        // kept must come from a story list's KeepState, since it is cast to SharedUIDList without
        // any check.
        fStories = *static_cast<const SharedUIDList*>(kept.get());
    }

private:
    SharedUIDList fStories;
};

IDataBase* Document::GetDataBaseOf(const IPMUnknown* self)
{
    return ::GetDataBase(self);
}

} // namespace

void RegisterDocumentImplementations()
{
    HostFactories::RegisterPersistent<Document>(kDocumentImpl);
    HostFactories::RegisterPersistent<StoryList>(kStoryListImpl);
    // A document boss gets both persistent implementations; the two workspace classes are defined
    // with no implementations here.
    HostFactories::DefineClass(kDocBoss, "kDocBoss",
                               {{IID_IDOCUMENT, kDocumentImpl}, {IID_ISTORYLIST, kStoryListImpl}});
    HostFactories::DefineClass(kDocWorkSpaceBoss, "kDocWorkSpaceBoss", {});
    HostFactories::DefineClass(kWorkspaceBoss, "kWorkspaceBoss", {});
}
