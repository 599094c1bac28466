/*
 * Provides the host's page-item operations: creating frames, grouping, deleting and transforming
 * through commands, measuring items, and copying or deleting whole item trees directly. Each
 * creation goes through Create, which fills the create command's data with a kind-specific
 * callback and returns the first entry of the command's item list. CopyPageItems and DeleteTree
 * walk IHierarchy themselves, guarded by kMaxTreeDepth and, for copies, a set of visited UIDs.
 * Copying runs inside a ChangeFrame, so a failure partway rolls back everything made.
 */
#include "PageItemUtils.h"

#include "ChangeRecorder.h"
#include "CmdUtils.h"
#include "ICreatePageItemCmdData.h"
#include "IDocument.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "ITransformCmdData.h"
#include "InterfacePtr.h"
#include "ObjectCopier.h"
#include "OwnedObjects.h"
#include "PersistUtils.h"
#include "TextIDs.h"

#include <set>

namespace {

// The same depth limit the page-item parts use when walking trees.
constexpr int32 kMaxTreeDepth = 1000;

/// A frame of recorded changes: rolled back when it ends unless kept.
class ChangeFrame
{
public:
    ChangeFrame() { ChangeRecorder::BeginFrame(); }
    // Ending the frame rolls the recorded changes back unless Keep was called, so every early
    // return of the owning function undoes its work.
    ~ChangeFrame() { ChangeRecorder::EndFrame(!fKeep); }
    ChangeFrame(const ChangeFrame&) = delete;
    ChangeFrame& operator=(const ChangeFrame&) = delete;
    void Keep() { fKeep = true; }

private:
    bool fKeep = false;
};

// Returns UIDRef::gNull when the command or its data cannot be made or the command fails, and
// otherwise the first entry of the command's item list after it ran. fill and arg let each caller
// set kind-specific data through a plain function pointer; the captureless lambdas below convert
// to it and carry their values in arg.
UIDRef Create(const UIDRef& parent, const PMRect& bounds, ICreatePageItemCmdData::Kind kind,
              void (*fill)(ICreatePageItemCmdData*, const void*), const void* arg)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCreatePageItemCmdBoss)));
    InterfacePtr<ICreatePageItemCmdData> data(cmd.get(), PMIID(IID_ICREATEPAGEITEMCMDDATA));
    if (!cmd || !data)
        return UIDRef::gNull;
    // The parent goes in as the command's item list.
    cmd->SetItemList(UIDList(parent));
    data->SetKind(kind);
    data->SetBounds(bounds);
    if (fill)
        fill(data, arg);
    if (CmdUtils::ProcessCommand(cmd) != kSuccess)
        return UIDRef::gNull;
    return cmd->GetItemList()->GetRef(0);
}

/// Copies one object of a tree with what it owns (a text frame's story with its tables) and what it
/// references (styles, languages) through the copier; returns the copy.
UID CopyTree(ObjectCopier& copier, UID src, int32 depth, std::set<uint32>& seen)
{
    IDataBase* from = copier.GetSource();
    InterfacePtr<IHierarchy> srcNode(from, src, PMIID(IID_IHIERARCHY));
    // Each UID is copied at most once per copy run. Because seen is shared across all items, an
    // item reached twice, or a listed item that also sits inside another listed tree, fails the
    // whole copy.
    if (!srcNode || depth >= kMaxTreeDepth || !seen.insert(src.Get()).second)
        return kInvalidUID; // no page item, or a damaged tree that shares or loops
    const UID copy = copier.Copy(src);
    InterfacePtr<IHierarchy> node(copier.GetTarget(), copy, PMIID(IID_IHIERARCHY));
    if (!node || copier.Failed())
        return kInvalidUID;
    // The copied node still names the source's parent and children. Both are reset before the
    // children are copied and linked with AddChild, which also points each child's parent at the
    // copy.
    node->SetParentUID(kInvalidUID);
    node->ClearChildren();
    for (int32 i = 0; i < srcNode->GetChildCount(); ++i) {
        const UID child = CopyTree(copier, srcNode->GetChildUID(i), depth + 1, seen);
        // One failed child fails the whole tree, and the partial copy is left for the caller's
        // ChangeFrame to roll back.
        if (!child.IsValid())
            return kInvalidUID;
        node->AddChild(child);
    }
    return copy;
}

/// Deletes an object of a tree, its children first, each with what it owns.
void DeleteObjects(IDataBase* db, UID uid, int32 depth)
{
    InterfacePtr<IHierarchy> node(db, uid, PMIID(IID_IHIERARCHY));
    // Children are deleted last to first and before their parent; past kMaxTreeDepth only the
    // object itself is deleted.
    if (node && depth < kMaxTreeDepth)
        for (int32 i = node->GetChildCount() - 1; i >= 0; --i)
            DeleteObjects(db, node->GetChildUID(i), depth + 1);
    OwnedObjects::Delete(db, uid);
}

} // namespace

namespace PageItemUtils {

// The database root counts only when it carries IDocument; otherwise gNull is returned.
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
    // The pointers refer to the caller's arguments, and stay valid because fill runs inside
    // Create, before it returns.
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

UIDRef CreateVectorGraphicFrame(const UIDRef& parent, const PMRect& bounds, const PMString& linkName)
{
    struct Arg
    {
        const PMString* link;
        const PMRect* box;
    } arg{&linkName, &bounds};
    return Create(parent, bounds, ICreatePageItemCmdData::kVectorGraphicFrame,
                  [](ICreatePageItemCmdData* data, const void* p) {
                      // The box pointer refers to the caller's bounds. The casts truncate, so a
                      // width of 100.7 points gives 100.
                      const Arg* a = static_cast<const Arg*>(p);
                      // A vector graphic has no pixels: its size is that of the frame, in points.
                      data->SetImage(*a->link, static_cast<int32>(a->box->right - a->box->left),
                                     static_cast<int32>(a->box->bottom - a->box->top));
                  },
                  &arg);
}

// Returns the first item the group command lists after it ran, or gNull on failure.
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

// Items without IGeometry are skipped, and each box is taken in root coordinates. When no item has
// geometry, the result is kFalse and bounds keeps its old value; bounds may be null to only test.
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

// Every item must have IGeometry before anything is copied, so a bad list fails with nothing made.
// The copies go under parent, possibly in another database, and are appended to copies only when
// every tree copied.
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
    // When copies named another database, it is replaced by an empty list of the target database,
    // dropping what it held.
    if (copies.GetDataBase() != parent.GetDataBase())
        copies = UIDList(parent.GetDataBase());
    // A copy that fails half-way takes back what it made (styles included), inside a command or not.
    ChangeFrame frame;
    ObjectCopier copier(from, parent.GetDataBase());
    std::set<uint32> seen;
    // New roots are gathered in made, so copies gains nothing when the frame rolls back.
    UIDList made(parent.GetDataBase());
    for (int32 i = 0; i < items.Length(); ++i) {
        const UID copy = CopyTree(copier, items[i], 0, seen);
        if (!copy.IsValid())
            return kFailure;
        // Each tree is linked under the parent as soon as it is copied, inside the frame, so a
        // later failure also undoes these links.
        parentNode->AddChild(copy);
        made.Append(copy);
    }
    frame.Keep();
    for (int32 i = 0; i < made.Length(); ++i)
        copies.Append(made[i]);
    return kSuccess;
}

// Returns kFalse without change when the item lacks IHierarchy or IGeometry.
bool16 DeleteTree(const UIDRef& item)
{
    InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
    InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
    if (!node || !geo)
        return kFalse;
    IDataBase* db = item.GetDataBase();
    InterfacePtr<IHierarchy> parent(node->QueryParent());
    // The item is detached first, so the parent's child count already excludes it when the group
    // test below runs. Deletion can cascade upward: removing the last member of a group inside
    // another group that has no other member deletes both groups.
    if (parent)
        parent->RemoveChild(item.GetUID());
    DeleteObjects(db, item.GetUID(), 0);
    // A group does not outlive its last member.
    if (parent && parent->GetClass() == ClassID(kGroupItemBoss) && parent->GetChildCount() == 0)
        DeleteTree(UIDRef(db, ::GetUID(parent.get())));
    return kTrue;
}

} // namespace PageItemUtils
