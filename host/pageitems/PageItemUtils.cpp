#include "PageItemUtils.h"

#include "CmdUtils.h"
#include "ICreatePageItemCmdData.h"
#include "IDocument.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IStoryList.h"
#include "ITransformCmdData.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TextIDs.h"

#include <set>

namespace {

constexpr int32 kMaxTreeDepth = 1000;

UIDRef Create(const UIDRef& parent, const PMRect& bounds, ICreatePageItemCmdData::Kind kind,
              void (*fill)(ICreatePageItemCmdData*, const void*), const void* arg)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCreatePageItemCmdBoss)));
    InterfacePtr<ICreatePageItemCmdData> data(cmd.get(), PMIID(IID_ICREATEPAGEITEMCMDDATA));
    if (!cmd || !data)
        return UIDRef::gNull;
    cmd->SetItemList(UIDList(parent));
    data->SetKind(kind);
    data->SetBounds(bounds);
    if (fill)
        fill(data, arg);
    if (CmdUtils::ProcessCommand(cmd) != kSuccess)
        return UIDRef::gNull;
    return cmd->GetItemList()->GetRef(0);
}

/// Copies one object of a tree (and, for a text frame, its story) into a database; returns the copy.
UID CopyTree(const UIDRef& src, IDataBase* target, int32 depth, std::set<uint32>& seen)
{
    IDataBase* from = src.GetDataBase();
    InterfacePtr<IHierarchy> srcNode(src, PMIID(IID_IHIERARCHY));
    if (!srcNode || depth >= kMaxTreeDepth || !seen.insert(src.GetUID().Get()).second)
        return kInvalidUID; // no page item, or a damaged tree that shares or loops
    const UID copy = target->NewUID(from->GetClass(src.GetUID()));
    InterfacePtr<IHierarchy> node(target, copy, PMIID(IID_IHIERARCHY));
    if (!node || !PersistUtils::ReadBoss(node, PersistUtils::WriteBoss(srcNode)))
        return kInvalidUID;
    node->SetParentUID(kInvalidUID);
    node->ClearChildren();

    InterfacePtr<IMultiColumnTextFrame> frame(node.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    if (frame) {
        InterfacePtr<IMultiColumnTextFrame> srcFrame(src, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        const UID srcStory = srcFrame ? srcFrame->GetTextModelUID() : kInvalidUID;
        UID story;
        if (from->IsValidUID(srcStory)) {
            story = target->NewUID(from->GetClass(srcStory));
            InterfacePtr<IPMUnknown> storyFrom(from->Instantiate(srcStory, PMIID(IID_ITEXTMODEL)));
            InterfacePtr<IPMUnknown> storyTo(target->Instantiate(story, PMIID(IID_ITEXTMODEL)));
            if (!storyFrom || !storyTo || !PersistUtils::ReadBoss(storyTo, PersistUtils::WriteBoss(storyFrom)))
                return kInvalidUID;
            InterfacePtr<IStoryList> stories(target, target->GetRootUID(), PMIID(IID_ISTORYLIST));
            if (stories)
                stories->AddStory(story);
        }
        frame->SetTextModelUID(story);
    }
    for (int32 i = 0; i < srcNode->GetChildCount(); ++i) {
        const UID child = CopyTree(UIDRef(from, srcNode->GetChildUID(i)), target, depth + 1, seen);
        if (!child.IsValid())
            return kInvalidUID;
        node->AddChild(child);
    }
    return copy;
}

void DeleteObjects(IDataBase* db, UID uid, int32 depth)
{
    InterfacePtr<IHierarchy> node(db, uid, PMIID(IID_IHIERARCHY));
    if (node && depth < kMaxTreeDepth)
        for (int32 i = node->GetChildCount() - 1; i >= 0; --i)
            DeleteObjects(db, node->GetChildUID(i), depth + 1);
    InterfacePtr<IMultiColumnTextFrame> frame(db, uid, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    const UID story = frame ? frame->GetTextModelUID() : kInvalidUID;
    if (db->IsValidUID(story)) {
        InterfacePtr<IStoryList> stories(db, db->GetRootUID(), PMIID(IID_ISTORYLIST));
        if (stories)
            stories->RemoveStory(story);
        db->DeleteUID(story);
    }
    db->DeleteUID(uid);
}

} // namespace

namespace PageItemUtils {

UIDRef GetDocumentRoot(IDataBase* db)
{
    if (!db)
        return UIDRef::gNull;
    InterfacePtr<IDocument> doc(db, db->GetRootUID(), PMIID(IID_IDOCUMENT));
    return doc ? UIDRef(db, db->GetRootUID()) : UIDRef::gNull;
}

UIDRef CreateEmptyFrame(const UIDRef& parent, const PMRect& bounds)
{
    return Create(parent, bounds, ICreatePageItemCmdData::kEmptyFrame, nullptr, nullptr);
}

UIDRef CreateTextFrame(const UIDRef& parent, const PMRect& bounds, const WideString& text, int32 columns,
                       PMReal gutter)
{
    struct Arg
    {
        const WideString* text;
        int32 columns;
        PMReal gutter;
    } arg{&text, columns, gutter};
    return Create(parent, bounds, ICreatePageItemCmdData::kTextFrame,
                  [](ICreatePageItemCmdData* data, const void* p) {
                      const Arg* a = static_cast<const Arg*>(p);
                      data->SetText(*a->text);
                      data->SetColumns(a->columns, a->gutter);
                  },
                  &arg);
}

UIDRef CreateImageFrame(const UIDRef& parent, const PMRect& bounds, const PMString& linkName, int32 pixelWidth,
                        int32 pixelHeight)
{
    struct Arg
    {
        const PMString* link;
        int32 w, h;
    } arg{&linkName, pixelWidth, pixelHeight};
    return Create(parent, bounds, ICreatePageItemCmdData::kImageFrame,
                  [](ICreatePageItemCmdData* data, const void* p) {
                      const Arg* a = static_cast<const Arg*>(p);
                      data->SetImage(*a->link, a->w, a->h);
                  },
                  &arg);
}

UIDRef GroupItems(const UIDList& items)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kGroupCmdBoss)));
    if (!cmd)
        return UIDRef::gNull;
    cmd->SetItemList(items);
    if (CmdUtils::ProcessCommand(cmd) != kSuccess)
        return UIDRef::gNull;
    return cmd->GetItemList()->GetRef(0);
}

ErrorCode DeleteItems(const UIDList& items)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kDeleteCmdBoss)));
    if (!cmd)
        return kFailure;
    cmd->SetItemList(items);
    return CmdUtils::ProcessCommand(cmd);
}

ErrorCode TransformItems(const UIDList& items, const PMMatrix& m)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kTransformPageItemsCmdBoss)));
    InterfacePtr<ITransformCmdData> data(cmd.get(), PMIID(IID_ITRANSFORMCMDDATA));
    if (!cmd || !data)
        return kFailure;
    cmd->SetItemList(items);
    data->SetTransform(m);
    return CmdUtils::ProcessCommand(cmd);
}

bool16 GetItemsBounds(const UIDList& items, PMRect* bounds)
{
    bool16 any = kFalse;
    PMRect box;
    for (int32 i = 0; i < items.Length(); ++i) {
        InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
        if (!geo)
            continue;
        const PMRect r = geo->GetRootBoundingBox();
        box = any ? PMRectUtils::Union(box, r) : r;
        any = kTrue;
    }
    if (any && bounds)
        *bounds = box;
    return any;
}

ErrorCode CopyPageItems(const UIDList& items, const UIDRef& parent, UIDList& copies)
{
    InterfacePtr<IHierarchy> parentNode(parent, PMIID(IID_IHIERARCHY));
    IDataBase* from = items.GetDataBase();
    if (!parentNode || !from)
        return kFailure;
    for (int32 i = 0; i < items.Length(); ++i) {
        InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
        if (!geo)
            return kFailure;
    }
    if (copies.GetDataBase() != parent.GetDataBase())
        copies = UIDList(parent.GetDataBase());
    std::set<uint32> seen;
    for (int32 i = 0; i < items.Length(); ++i) {
        const UID copy = CopyTree(items.GetRef(i), parent.GetDataBase(), 0, seen);
        if (!copy.IsValid())
            return kFailure;
        parentNode->AddChild(copy);
        copies.Append(copy);
    }
    return kSuccess;
}

bool16 DeleteTree(const UIDRef& item)
{
    InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
    InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
    if (!node || !geo)
        return kFalse;
    IDataBase* db = item.GetDataBase();
    InterfacePtr<IHierarchy> parent(node->QueryParent());
    if (parent)
        parent->RemoveChild(item.GetUID());
    DeleteObjects(db, item.GetUID(), 0);
    // A group does not outlive its last member.
    if (parent && parent->GetClass() == ClassID(kGroupItemBoss) && parent->GetChildCount() == 0)
        DeleteTree(UIDRef(db, ::GetUID(parent.get())));
    return kTrue;
}

} // namespace PageItemUtils
