/*
 * Implements the host side of a document's XML structure: the persistent element and structure
 * interfaces, the tag and delete-element commands, and the utility interfaces that build and run
 * those commands. Elements are UIDs in the document's database. Each one stores its tag, its
 * parent UID, its content page-item UID and its ordered child UIDs, while the structure on the
 * document stores the root element's UID. Tagging goes from XMLUtils::TagItem to TagItemCmd, which
 * makes the root on first use. Deletion goes from DeleteElement either to DeleteElementCmd or
 * straight to DeleteDirectly, which relinks children, deletes the subtree and prunes empty
 * parents. RegisterXML runs as a start hook and registers every implementation and boss class
 * these need.
 */
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "Command.h"
#include "DocumentIDs.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IDataBase.h"
#include "IHierarchy.h"
#include "IIDXMLElement.h"
#include "IPMStream.h"
#include "IPageItemTypeUtils.h"
#include "ISession.h"
#include "IXMLElementCommands.h"
#include "IXMLStructure.h"
#include "IXMLUtils.h"
#include "InterfacePtr.h"
#include "K2Vector.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "PersistentUIDList.h"

// A default-constructed reference that stands for no element; lookups here return it when they
// find nothing, and callers test results against it with ==.
const XMLReference kInvalidXMLReference;

IIDXMLElement* XMLReference::Instantiate() const
{
    // The result carries one reference that the caller owns, which is why every caller here wraps
    // it in an InterfacePtr.
    return static_cast<IIDXMLElement*>(fRef.Instantiate(PMIID(IID_IIDXMLELEMENT)));
}

namespace {

/// Deepest element tree walked.
constexpr int32 kMaxDepth = 1000;

/// The data of the tag and delete-element commands (internal to the host).
class IXMLCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IXMLCMDDATA);
    // The tag for the new element; TagItemCmd fails on an empty one.
    PMString tag;
    // The parent for the new element; kInvalidXMLReference means the document's root, which
    // TagItemCmd creates when it is missing.
    XMLReference parent;
    // TagItemCmd writes the new element here on success; DeleteElementCmd reads it as the element
    // to delete.
    XMLReference element;
    // By default the delete command takes the children along and keeps the content and empty
    // parents; XMLElementCommands always overwrites all three flags.
    bool16 deleteChildren = kTrue;
    bool16 deleteContent = kFalse;
    bool16 deleteEmptyParent = kFalse;
};

class XMLCmdData : public CPMUnknown<IXMLCmdData>
{
public:
    explicit XMLCmdData(IPMUnknown* boss) : CPMUnknown<IXMLCmdData>(boss) {}
};

// A persistent element; each setter calls PreDirty before changing a field, and ReadWrite moves
// the four fields in one fixed order.
class XMLElement : public CPMUnknown<IIDXMLElement>
{
public:
    explicit XMLElement(IPMUnknown* boss) : CPMUnknown<IIDXMLElement>(boss) {}

    // Built from this object's own database and UID on each call, so no reference is stored.
    XMLReference GetXMLReference() const override { return XMLReference(::GetDataBase(this), ::GetUID(this)); }
    PMString GetTagName() const override { return fTag; }
    XMLReference GetParent() const override
    {
        // Only the parent's UID is stored, and it is resolved in the element's own database.
        return fParent.IsValid() ? XMLReference(::GetDataBase(this), fParent) : kInvalidXMLReference;
    }
    int32 GetChildCount() const override { return fChildren.Length(); }
    XMLReference GetNthChild(int32 index) const override
    {
        // Any out-of-range index, negative ones included, yields kInvalidXMLReference.
        if (index < 0 || index >= fChildren.Length())
            return kInvalidXMLReference;
        return XMLReference(::GetDataBase(this), fChildren[static_cast<size_t>(index)]);
    }
    UID GetContentItem() const override
    {
        IDataBase* db = ::GetDataBase(this);
        // A stored UID whose object is gone from the database reports kInvalidUID, so a deleted
        // page item reads as untagged without the element being updated.
        return db && fContent.IsValid() && db->IsValidUID(fContent) ? fContent : kInvalidUID;
    }

    void SetTagName(const PMString& tag) override
    {
        PreDirty();
        fTag = tag;
    }
    void SetParentUID(UID parent) override
    {
        PreDirty();
        fParent = parent;
    }
    void InsertChild(UID child, int32 index) override
    {
        // Invalid UIDs and children already present are ignored without dirtying, so InsertChild
        // never adds a UID twice.
        if (!child.IsValid() || fChildren.Location(child) >= 0)
            return;
        PreDirty();
        // Any out-of-range index, the default -1 included, appends; with 3 children, both 5 and -1
        // become 3.
        if (index < 0 || index > fChildren.Length())
            index = fChildren.Length();
        fChildren.insert(fChildren.begin() + index, child);
    }
    void RemoveChild(UID child) override
    {
        // A child that is not in the list leaves the element unchanged and undirtied.
        const int32 at = fChildren.Location(child);
        if (at < 0)
            return;
        PreDirty();
        fChildren.erase(fChildren.begin() + at);
    }
    void SetContentItem(UID item) override
    {
        PreDirty();
        fContent = item;
    }

    // The field order tag, parent, content, child list is the stored format, and one routine both
    // reads and writes it, so the order must stay as it is.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fTag.ReadWrite(s);
        // The UIDs pass through uint32 temporaries because XferID transfers in place; the results
        // are then turned back into UIDs.
        uint32 parent = fParent.Get(), content = fContent.Get();
        s->XferID(parent);
        s->XferID(content);
        fParent = UID(parent);
        fContent = UID(content);
        XferUIDList(s, fChildren);
    }

private:
    PMString fTag;
    UID fParent;
    UID fContent;
    K2Vector<UID> fChildren;
};

class XMLStructure : public CPMUnknown<IXMLStructure>
{
public:
    explicit XMLStructure(IPMUnknown* boss) : CPMUnknown<IXMLStructure>(boss) {}

    XMLReference GetRootElement() const override
    {
        IDataBase* db = ::GetDataBase(this);
        // A root UID whose object no longer exists counts as no root, so the next tag command
        // makes a fresh root.
        return db && fRoot.IsValid() && db->IsValidUID(fRoot) ? XMLReference(db, fRoot) : kInvalidXMLReference;
    }
    void SetRootElement(UID root) override
    {
        PreDirty();
        fRoot = root;
    }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        uint32 root = fRoot.Get();
        s->XferID(root);
        fRoot = UID(root);
    }

private:
    UID fRoot;
};

XMLReference RootOf(IDataBase* db)
{
    // The structure sits on the object at the database's root UID; a null database yields
    // kInvalidXMLReference.
    InterfacePtr<IXMLStructure> structure(db, db ? db->GetRootUID() : kInvalidUID, PMIID(IID_IXMLSTRUCTURE));
    return structure ? structure->GetRootElement() : kInvalidXMLReference;
}

/// The element below (and including) an element whose content is one of the items.
XMLReference FindTagged(const XMLReference& from, const K2Vector<UID>& items, int32 depth)
{
    // The walk is depth-first with children in order, so the first match in document order wins. A
    // branch deeper than kMaxDepth counts as not found, and a start reference that fails to
    // instantiate (no root yet) returns kInvalidXMLReference.
    InterfacePtr<IIDXMLElement> element(from.Instantiate());
    if (!element || depth >= kMaxDepth)
        return kInvalidXMLReference;
    const UID content = element->GetContentItem();
    if (content.IsValid() && items.Location(content) >= 0)
        return from;
    for (int32 i = 0; i < element->GetChildCount(); ++i) {
        const XMLReference found = FindTagged(element->GetNthChild(i), items, depth + 1);
        if (found != kInvalidXMLReference)
            return found;
    }
    return kInvalidXMLReference;
}

/// Deletes an element and everything below it; with deleteContent their page items too.
void DeleteSubtree(const XMLReference& ref, bool16 deleteContent, int32 depth)
{
    InterfacePtr<IIDXMLElement> element(ref.Instantiate());
    if (!element || depth >= kMaxDepth)
        return;
    // Children are taken from the end so the index read stays valid while the list shrinks; each
    // child is unlinked before its own subtree is deleted.
    while (element->GetChildCount() > 0) {
        const XMLReference child = element->GetNthChild(element->GetChildCount() - 1);
        element->RemoveChild(child.GetUID());
        DeleteSubtree(child, deleteContent, depth + 1);
    }
    const UID content = element->GetContentItem();
    // The content comes through GetContentItem, so an item already gone from the database is
    // skipped.
    if (deleteContent && content.IsValid())
        PageItemUtils::DeleteTree(UIDRef(ref.GetDataBase(), content));
    // The interface is released before its UID is deleted, so no reference to a deleted object is
    // held.
    element.reset();
    ref.GetDataBase()->DeleteUID(ref.GetUID());
}

/// The delete operation itself (the command's body); kFailure, before any change, for a missing element
/// or the root.
ErrorCode DeleteDirectly(const XMLReference& ref, bool16 deleteChildren, bool16 deleteContent,
                         bool16 deleteEmptyParent)
{
    IDataBase* db = ref.GetDataBase();
    InterfacePtr<IIDXMLElement> element(ref.Instantiate());
    // Compared with the current root, so the root is never deleted here; the parent check also
    // rejects an element that has no parent.
    if (!element || ref == RootOf(db))
        return kFailure;
    InterfacePtr<IIDXMLElement> parent(element->GetParent().Instantiate());
    if (!parent)
        return kFailure;
    // Finds the element's index among its parent's children; as the second of three children, at
    // is 1.
    int32 at = 0;
    while (at < parent->GetChildCount() && parent->GetNthChild(at) != ref)
        ++at;
    if (!deleteChildren) {
        // The children take the element's place in its parent, in order.
        for (int32 i = 0; element->GetChildCount() > 0; ++i) {
            const XMLReference child = element->GetNthChild(0);
            element->RemoveChild(child.GetUID());
            InterfacePtr<IIDXMLElement> moved(child.Instantiate());
            if (moved)
                moved->SetParentUID(::GetUID(parent.get()));
            parent->InsertChild(child.GetUID(), at + 1 + i);
        }
    }
    // The element is unlinked before its subtree is deleted, so the parent never lists a deleted
    // UID.
    parent->RemoveChild(ref.GetUID());
    element.reset();
    // Without deleteChildren the child list is empty by now, so only the element and its content
    // go.
    DeleteSubtree(ref, deleteContent, 0);
    // Parents left empty go too, up to the root.
    const XMLReference root = RootOf(db);
    // Climbs while the current parent is not the root and has no children and no live content
    // item. Each emptied parent is unlinked from its own parent and deleted, and then that
    // grandparent is tested; kMaxDepth bounds the climb.
    for (int32 depth = 0; deleteEmptyParent && parent && depth < kMaxDepth; ++depth) {
        const XMLReference parentRef = parent->GetXMLReference();
        if (parentRef == root || parent->GetChildCount() > 0 || parent->GetContentItem().IsValid())
            break;
        InterfacePtr<IIDXMLElement> up(parent->GetParent().Instantiate());
        if (up)
            up->RemoveChild(parentRef.GetUID());
        // The parent is released before its UID is deleted, and up is moved in, so the loop never
        // holds a deleted element.
        parent.reset();
        db->DeleteUID(parentRef.GetUID());
        parent = std::move(up);
    }
    return kSuccess;
}

/// Tags the item list's page item with a new element; the data's element then names it.
class TagItemCmd : public Command
{
public:
    explicit TagItemCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IXMLCmdData> data(this, PMIID(IID_IXMLCMDDATA));
        // Only the first item of the item list is tagged.
        const UIDRef item = fItemList.GetRef(0);
        IDataBase* db = item.GetDataBase();
        InterfacePtr<IPageItemTypeUtils> kinds(UtilsBoss::QueryUtils<IPageItemTypeUtils>());
        InterfacePtr<IXMLStructure> structure(db, db ? db->GetRootUID() : kInvalidUID, PMIID(IID_IXMLSTRUCTURE));
        // Every check runs before any change. A missing tag, something that is not a page item, an
        // item already tagged anywhere in the tree, or a parent from another database fails the
        // command with nothing created.
        if (!data || !kinds || !structure || data->tag.IsEmpty() || !kinds->IsPageItem(item) ||
            FindTagged(structure->GetRootElement(), K2Vector<UID>{item.GetUID()}, 0) != kInvalidXMLReference ||
            (data->parent != kInvalidXMLReference && data->parent.GetDataBase() != db))
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        XMLReference parentRef = data->parent;
        if (parentRef == kInvalidXMLReference) {
            parentRef = structure->GetRootElement();
            if (parentRef == kInvalidXMLReference) {
                // On a document's first tag, the root element is created with a fixed tag and
                // recorded on the structure before it becomes the parent.
                const UID root = db->NewUID(ClassID(kXMLElementBoss));
                InterfacePtr<IIDXMLElement> made(db, root, PMIID(IID_IIDXMLELEMENT));
                if (!made)
                    return ErrorUtils::PMSetGlobalErrorCode(kFailure);
                made->SetTagName(PMString("Root", PMString::kDontTranslateDuringCall));
                structure->SetRootElement(root);
                parentRef = XMLReference(db, root);
            }
        }
        InterfacePtr<IIDXMLElement> parent(parentRef.Instantiate());
        if (!parent)
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        // The new element is linked both ways: its content and parent UID are set, and then it is
        // appended as the parent's last child.
        const UID uid = db->NewUID(ClassID(kXMLElementBoss));
        InterfacePtr<IIDXMLElement> element(db, uid, PMIID(IID_IIDXMLELEMENT));
        element->SetTagName(data->tag);
        element->SetContentItem(item.GetUID());
        element->SetParentUID(parentRef.GetUID());
        parent->InsertChild(uid);
        // Writing the result back into the command data is how TagItem reads the new element after
        // processing.
        data->element = XMLReference(db, uid);
    }
    PMString* CreateName() override { return new PMString("Tag", PMString::kDontTranslateDuringCall); }
};

class DeleteElementCmd : public Command
{
public:
    explicit DeleteElementCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IXMLCmdData> data(this, PMIID(IID_IXMLCMDDATA));
        if (!data || DeleteDirectly(data->element, data->deleteChildren, data->deleteContent,
                                    data->deleteEmptyParent) != kSuccess)
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
    PMString* CreateName() override { return new PMString("Delete Element", PMString::kDontTranslateDuringCall); }
};

class XMLUtils : public CPMUnknown<IXMLUtils>
{
public:
    explicit XMLUtils(IPMUnknown* boss) : CPMUnknown<IXMLUtils>(boss) {}

    // kIncludeContent adds the item's hierarchy children to the UIDs searched, so a frame is found
    // through its tagged content item. The tree walk, not the list order, decides which element is
    // returned.
    IIDXMLElement* QueryElement(const UIDRef& item, int32 flags) const override
    {
        // An item that is not in its database returns null before any search.
        if (!item.ExistsInDB())
            return nullptr;
        K2Vector<UID> items{item.GetUID()};
        if (flags & kIncludeContent) {
            InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
            for (int32 i = 0; node && i < node->GetChildCount(); ++i)
                items.push_back(node->GetChildUID(i));
        }
        // Instantiating kInvalidXMLReference gives null, which becomes the no-element result.
        return FindTagged(RootOf(item.GetDataBase()), items, 0).Instantiate();
    }

    XMLReference TagItem(const UIDRef& item, const PMString& tag, const XMLReference& parent) const override
    {
        // Validation is left to TagItemCmd; this only fills the data and returns the element the
        // command wrote back, or kInvalidXMLReference on any failure.
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kTagItemCmdBoss)));
        InterfacePtr<IXMLCmdData> data(cmd, PMIID(IID_IXMLCMDDATA));
        if (!cmd || !data || !item.GetDataBase())
            return kInvalidXMLReference;
        data->tag = tag;
        data->parent = parent;
        cmd->SetItemList(UIDList(item));
        return CmdUtils::ProcessCommand(cmd) == kSuccess ? data->element : kInvalidXMLReference;
    }
};

class XMLElementCommands : public CPMUnknown<IXMLElementCommands>
{
public:
    explicit XMLElementCommands(IPMUnknown* boss) : CPMUnknown<IXMLElementCommands>(boss) {}

    ErrorCode DeleteElement(const XMLReference& element, bool16 deleteChildren, bool16 deleteContent,
                            bool16 deleteEmptyParent, bool16 asCommand) override
    {
        // Runs the same body as the command, without a command of its own.
        if (!asCommand)
            return DeleteDirectly(element, deleteChildren, deleteContent, deleteEmptyParent);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kDeleteElementCmdBoss)));
        InterfacePtr<IXMLCmdData> data(cmd, PMIID(IID_IXMLCMDDATA));
        // A missing element returns kFailure before any command is processed; the root is rejected
        // later, inside the command.
        InterfacePtr<IIDXMLElement> existing(element.Instantiate());
        if (!cmd || !data || !existing)
            return kFailure;
        data->element = element;
        data->deleteChildren = deleteChildren;
        data->deleteContent = deleteContent;
        data->deleteEmptyParent = deleteEmptyParent;
        cmd->SetItemList(UIDList(element.GetUIDRef()));
        return CmdUtils::ProcessCommand(cmd);
    }
};

// Implementations are registered before the classes that name them. The structure and utility
// interfaces are added to the existing document and utilities bosses.
void RegisterXML()
{
    using namespace HostFactories;
    RegisterPersistent<XMLElement>(kHostXMLElementImpl);
    RegisterPersistent<XMLStructure>(kXMLStructureImpl);
    Register<XMLUtils>(kXMLUtilsImpl);
    Register<XMLElementCommands>(kXMLElementCommandsImpl);
    Register<XMLCmdData>(kXMLCmdDataImpl);
    Register<TagItemCmd>(kTagItemCmdImpl);
    Register<DeleteElementCmd>(kDeleteElementCmdImpl);
    DefineClass(kXMLElementBoss, "kXMLElementBoss", {{IID_IIDXMLELEMENT, kHostXMLElementImpl}});
    DefineClass(kTagItemCmdBoss, "kTagItemCmdBoss", {{IID_ICOMMAND, kTagItemCmdImpl}, {IID_IXMLCMDDATA, kXMLCmdDataImpl}});
    DefineClass(kDeleteElementCmdBoss, "kDeleteElementCmdBoss",
                {{IID_ICOMMAND, kDeleteElementCmdImpl}, {IID_IXMLCMDDATA, kXMLCmdDataImpl}});
    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kDocBoss), PMIID(IID_IXMLSTRUCTURE), ImplementationID(kXMLStructureImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IXMLUTILS), ImplementationID(kXMLUtilsImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IXMLELEMENTCOMMANDS),
                           ImplementationID(kXMLElementCommandsImpl));
}

// A file-scope initialiser that adds RegisterXML to the host's start hooks.
const bool gHooked = HostStartHooks::Add(&RegisterXML);

} // namespace
