/*
 * Implements four page-item commands (create a frame, group, delete, transform) and the data
 * implementations that the create and transform bosses carry, then registers them with the host's
 * factories and defines each command boss. Each command reads its targets from its own item list,
 * and create and transform also read a data interface on the same boss. Create and group replace
 * the item list with the object they made, so callers read the result from it. Every failure sets
 * the global error code to kFailure through Fail and returns at once.
 */
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "ICreatePageItemCmdData.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IImageData.h"
#include "IMultiColumnTextFrame.h"
#include "IStoryList.h"
#include "ITransformCmdData.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TextUtils.h"

#include <algorithm>

namespace {

void Fail()
{
    // Returns void so that the void Do methods can set the code and leave in one statement, as in
    // return Fail().
    ErrorUtils::PMSetGlobalErrorCode(kFailure);
}

/// A new object of a class under a parent with the given box and an identity matrix.
UID NewItem(IDataBase* db, ClassID cls, IHierarchy* parent, const PMRect& box)
{
    // The object exists in the database from here on; when its class has no IGeometry, kInvalidUID
    // is returned and the object is not linked under the parent.
    const UID uid = db->NewUID(cls);
    InterfacePtr<IGeometry> geo(db, uid, PMIID(IID_IGEOMETRY));
    if (!geo)
        return kInvalidUID;
    // The new item keeps an identity inner-to-parent matrix, so this box in its inner coordinates
    // is also its box in the parent's coordinates.
    geo->SetPathBoundingBox(box);
    // The default index appends, which puts the new item at the front of the parent's stacking
    // order (index 0 is at the back).
    parent->AddChild(uid);
    return uid;
}

// Plain storage with no checks; the frame applies the column values later, counting columns below
// 1 as 1 and a negative gutter as 0.
class CreatePageItemCmdData : public CPMUnknown<ICreatePageItemCmdData>
{
public:
    explicit CreatePageItemCmdData(IPMUnknown* boss) : CPMUnknown<ICreatePageItemCmdData>(boss) {}
    void SetKind(Kind kind) override { fKind = kind; }
    Kind GetKind() const override { return fKind; }
    void SetBounds(const PMRect& bounds) override { fBounds = bounds; }
    PMRect GetBounds() const override { return fBounds; }
    void SetText(const WideString& text) override { fText = text; }
    WideString GetText() const override { return fText; }
    void SetColumns(int32 count, PMReal gutter) override
    {
        fColumns = count;
        fGutter = gutter;
    }
    int32 GetColumnCount() const override { return fColumns; }
    PMReal GetGutter() const override { return fGutter; }
    void SetImage(const PMString& linkName, int32 w, int32 h) override
    {
        fLink = linkName;
        fWidth = w;
        fHeight = h;
    }
    PMString GetLinkName() const override { return fLink; }
    int32 GetPixelWidth() const override { return fWidth; }
    int32 GetPixelHeight() const override { return fHeight; }

private:
    Kind fKind = kEmptyFrame;
    PMRect fBounds;
    WideString fText;
    // A text frame created without SetColumns gets one column with a gutter of 12.
    int32 fColumns = 1;
    PMReal fGutter = 12;
    PMString fLink;
    int32 fWidth = 0;
    int32 fHeight = 0;
};

class TransformCmdData : public CPMUnknown<ITransformCmdData>
{
public:
    explicit TransformCmdData(IPMUnknown* boss) : CPMUnknown<ITransformCmdData>(boss) {}
    void SetTransform(const PMMatrix& m) override { fMatrix = m; }
    PMMatrix GetTransform() const override { return fMatrix; }

private:
    PMMatrix fMatrix;
};

/// Makes a frame under the item list's first object; the item list then names the new frame.
class CreatePageItemCmd : public Command
{
public:
    explicit CreatePageItemCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The data sits on the command boss itself, while the parent is the item list's first
        // entry.
        InterfacePtr<ICreatePageItemCmdData> data(this, PMIID(IID_ICREATEPAGEITEMCMDDATA));
        const UIDRef parentRef = fItemList.GetRef(0);
        InterfacePtr<IHierarchy> parent(parentRef, PMIID(IID_IHIERARCHY));
        if (!data || !parent)
            return Fail();
        IDataBase* db = parentRef.GetDataBase();
        const PMRect box = data->GetBounds();
        // Frame and content receive the same box and both keep identity matrices, so the content
        // fills the frame exactly.
        const UID frame = NewItem(db, ClassID(kSplineItemBoss), parent, box);
        // Also catches a failed NewItem, whose kInvalidUID leaves no hierarchy to find.
        InterfacePtr<IHierarchy> frameNode(db, frame, PMIID(IID_IHIERARCHY));
        if (!frameNode)
            return Fail();
        // kEmptyFrame matches neither branch, so the frame stays without a content item.
        if (data->GetKind() == ICreatePageItemCmdData::kTextFrame) {
            // The story is created before the multi-column item, which then only stores its UID.
            const UIDRef story = TextUtils::CreateStory(db, data->GetText());
            const UID content = NewItem(db, ClassID(kMultiColumnItemBoss), frameNode, box);
            InterfacePtr<IMultiColumnTextFrame> text(db, content, PMIID(IID_IMULTICOLUMNTEXTFRAME));
            if (!story.ExistsInDB() || !text)
                return Fail();
            text->SetTextModelUID(story.GetUID());
            text->SetColumns(data->GetColumnCount(), data->GetGutter());
        } else if (data->GetKind() == ICreatePageItemCmdData::kImageFrame ||
                   data->GetKind() == ICreatePageItemCmdData::kVectorGraphicFrame) {
            // Image and vector-graphic items differ only in class; both take the file name and
            // pixel size through IImageData.
            const ClassID cls(data->GetKind() == ICreatePageItemCmdData::kImageFrame ? kImageItemBoss
                                                                                      : kVectorGraphicItemBoss);
            const UID content = NewItem(db, cls, frameNode, box);
            InterfacePtr<IImageData> image(db, content, PMIID(IID_IIMAGEDATA));
            if (!image)
                return Fail();
            image->Set(data->GetLinkName(), data->GetPixelWidth(), data->GetPixelHeight());
        }
        // From here the item list holds only the new frame, not the parent it named before.
        fItemList = UIDList(UIDRef(db, frame));
    }
    PMString* CreateName() override { return new PMString("Create Frame", PMString::kDontTranslateDuringCall); }
};

/// Groups the items of the item list (one parent); the item list then names the group.
class GroupCmd : public Command
{
public:
    explicit GroupCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        // An empty list fails, because the parent is taken from the first item.
        if (!db || fItemList.IsEmpty())
            return Fail();
        InterfacePtr<IHierarchy> first(fItemList.GetRef(0), PMIID(IID_IHIERARCHY));
        // All members must be children of this one parent; the loop checks each of them against
        // it.
        const UID parentUID = first ? first->GetParentUID() : kInvalidUID;
        InterfacePtr<IHierarchy> parent(db, parentUID, PMIID(IID_IHIERARCHY));
        if (!parent)
            return Fail();
        std::vector<std::pair<int32, UID>> members;
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            // A negative index means the item is not a child of the first item's parent. An item
            // listed twice yields the same index again, which the duplicate test catches.
            const int32 at = parent->GetChildIndex(fItemList[i]);
            if (at < 0 || std::any_of(members.begin(), members.end(), [at](const auto& m) { return m.first == at; }))
                return Fail(); // another parent, no page item, or listed twice
            members.emplace_back(at, fItemList[i]);
        }
        // Sorting by index keeps the stacking order; members at indices 5, 2 and 7 become the
        // group's children in the order 2, 5, 7.
        std::sort(members.begin(), members.end());
        const UID group = db->NewUID(ClassID(kGroupItemBoss));
        InterfacePtr<IHierarchy> groupNode(db, group, PMIID(IID_IHIERARCHY));
        if (!groupNode)
            return Fail();
        // The group is inserted at the backmost member's index before any member moves. With
        // members at 2 and 5, the group goes to 2 and pushes them to 3 and 6; removing them leaves
        // the group at 2.
        parent->AddChild(group, members.front().first);
        for (const auto& m : members) {
            // RemoveChild clears the parent and AddChild appends and sets the new one, so the
            // group's children come out in the sorted order.
            parent->RemoveChild(m.second);
            groupNode->AddChild(m.second);
        }
        fItemList = UIDList(UIDRef(db, group));
    }
    PMString* CreateName() override { return new PMString("Group", PMString::kDontTranslateDuringCall); }
};

/// Deletes the items of the item list with everything they hold.
class DeleteCmd : public Command
{
public:
    explicit DeleteCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // Only a missing database fails; an empty list deletes nothing and succeeds.
        if (!fItemList.GetDataBase())
            return Fail();
        // Existence is recorded before anything is deleted, so the loop can tell an item removed
        // with an earlier one from an item that was absent from the start.
        std::vector<bool> existed;
        for (int32 i = 0; i < fItemList.Length(); ++i)
            existed.push_back(fItemList.GetRef(i).ExistsInDB() != 0);
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            const UIDRef item = fItemList.GetRef(i);
            // An item that went with an earlier one of the list (inside it, or its emptied group) is gone.
            if (existed[static_cast<size_t>(i)] && !item.ExistsInDB())
                continue;
            // An item that was absent from the start still reaches DeleteTree, whose result
            // decides. On failure, items earlier in the list stay deleted.
            if (!PageItemUtils::DeleteTree(item))
                return Fail();
        }
    }
    PMString* CreateName() override { return new PMString("Delete", PMString::kDontTranslateDuringCall); }
};

/// Appends the data's matrix to the inner-to-parent matrix of each item of the item list.
class TransformPageItemsCmd : public Command
{
public:
    explicit TransformPageItemsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ITransformCmdData> data(this, PMIID(IID_ITRANSFORMCMDDATA));
        if (!data || fItemList.IsEmpty())
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IGeometry> geo(fItemList.GetRef(i), PMIID(IID_IGEOMETRY));
            if (!geo)
                return Fail();
            // The item's own matrix comes first and the data's matrix follows in the parent's
            // coordinates. For an item moved by (10, 0) and a data matrix that scales by 2, the
            // inner point (1, 0) goes to (11, 0) and then to (22, 0).
            geo->SetInnerToParentMatrix(geo->GetInnerToParentMatrix() * data->GetTransform());
        }
    }
    PMString* CreateName() override { return new PMString("Transform", PMString::kDontTranslateDuringCall); }
};

} // namespace

// Implementations are registered before the classes that name them. The create and transform
// bosses pair ICommand with their data interface, which is how Do finds the data through this.
void RegisterPageItemCommands()
{
    using namespace HostFactories;
    Register<CreatePageItemCmdData>(kCreatePageItemCmdDataImpl);
    Register<TransformCmdData>(kTransformCmdDataImpl);
    Register<CreatePageItemCmd>(kCreatePageItemCmdImpl);
    Register<GroupCmd>(kGroupCmdImpl);
    Register<DeleteCmd>(kDeleteCmdImpl);
    Register<TransformPageItemsCmd>(kTransformPageItemsCmdImpl);
    DefineClass(kCreatePageItemCmdBoss, "kCreatePageItemCmdBoss",
                {{IID_ICOMMAND, kCreatePageItemCmdImpl}, {IID_ICREATEPAGEITEMCMDDATA, kCreatePageItemCmdDataImpl}});
    DefineClass(kGroupCmdBoss, "kGroupCmdBoss", {{IID_ICOMMAND, kGroupCmdImpl}});
    DefineClass(kDeleteCmdBoss, "kDeleteCmdBoss", {{IID_ICOMMAND, kDeleteCmdImpl}});
    DefineClass(kTransformPageItemsCmdBoss, "kTransformPageItemsCmdBoss",
                {{IID_ICOMMAND, kTransformPageItemsCmdImpl}, {IID_ITRANSFORMCMDDATA, kTransformCmdDataImpl}});
}
