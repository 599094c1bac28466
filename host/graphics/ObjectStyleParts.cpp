/*
 * Keeps object styles: named sets of graphic attributes grouped by category, listed per document
 * or library and referenced by page items. CreateObjectStyleCmd makes a style and lists its UID.
 * ApplyObjectStyleCmd puts a style's attributes for chosen categories onto items and records the
 * style on each. The two utility classes check their inputs and run these commands.
 * CopyObjectStyle maps a style into a target database by name when objects are copied.
 */
#include "CmdUtils.h"
#include "Command.h"
#include "DocumentIDs.h"
#include "ErrorUtils.h"
#include "GraphicAttributeTable.h"
#include "GraphicStyleDescriptor.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IDocument.h"
#include "IGraphicAttrValue.h"
#include "IObjectStyles.h"
#include "IPMStream.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "LibraryIDs.h"
#include "ObjectCopier.h"
#include "ObjectModel.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "TextStyleUtils.h"

#include <algorithm>

namespace {

namespace GAT = GraphicAttributeTable;

// Accepts only categories from kFillCategory to kOtherCategory inclusive, which relies on those
// constants forming one contiguous range.
bool KnownCategory(int32 c)
{
    return c >= GAT::kFillCategory && c <= GAT::kOtherCategory;
}

bool Contains(const K2Vector<int32>& list, int32 v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

class ObjectStyleRef : public CPMUnknown<IObjectStyleRef>
{
public:
    explicit ObjectStyleRef(IPMUnknown* boss) : CPMUnknown<IObjectStyleRef>(boss) {}
    UID GetAppliedStyle() const override { return fStyle; }
    // Setting the same UID returns before PreDirty, so reapplying a style does not mark the item
    // changed.
    void SetAppliedStyle(UID style) override
    {
        if (style == fStyle)
            return;
        PreDirty();
        fStyle = style;
    }
    // The UID goes through XferReference as its number and is rebuilt from whatever number comes
    // back.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        uint32 id = fStyle.Get();
        s->XferReference(id);
        fStyle = UID(id);
    }

private:
    UID fStyle;
};

class ObjectStyleInfo : public CPMUnknown<IObjectStyleInfo>
{
public:
    explicit ObjectStyleInfo(IPMUnknown* boss) : CPMUnknown<IObjectStyleInfo>(boss) {}
    PMString GetName() const override { return fName; }
    const K2Vector<int32>& GetCategories() const override { return fCategories; }
    AttributeBossList GetAttributes() const override { return fAttrs; }
    void Set(const PMString& name, const K2Vector<int32>& categories, const AttributeBossList& attrs) override
    {
        PreDirty();
        fName = name;
        fCategories = categories;
        fAttrs = attrs;
    }
    // Writes the name, the category count, the categories and then the attribute list. Reading
    // keeps at most 64 categories and stops early if the stream goes bad. It drops unknown
    // categories and repeats, so a stored [1, 1] comes back as [1].
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fName.ReadWrite(s);
        int32 n = fCategories.Length();
        s->XferInt32(n);
        if (s->IsReading()) {
            fCategories.clear();
            for (int32 k = 0; k < n && k < 64 && s->GetStreamState() == IPMStream::kGood; ++k) {
                int32 c = 0;
                s->XferInt32(c);
                if (KnownCategory(c) && !Contains(fCategories, c))
                    fCategories.push_back(c);
            }
        } else {
            for (int32& c : fCategories)
                s->XferInt32(c);
        }
        TextStyleUtils::XferAttributeBossList(s, fAttrs);
    }

private:
    PMString fName;
    K2Vector<int32> fCategories;
    AttributeBossList fAttrs;
};

class ObjectStyleList : public CPMUnknown<IObjectStyleList>
{
public:
    explicit ObjectStyleList(IPMUnknown* boss) : CPMUnknown<IObjectStyleList>(boss) {}
    int32 GetStyleCount() const override { return fStyles.Length(); }
    UID GetNthStyleUID(int32 n) const override
    {
        return n >= 0 && n < fStyles.Length() ? fStyles[static_cast<size_t>(n)] : kInvalidUID;
    }
    // A linear search that loads each style's info. The first style with an equal name wins, and
    // styles whose info cannot be loaded are skipped.
    UID FindByName(const PMString& name) const override
    {
        IDataBase* db = ::GetDataBase(this);
        for (UID uid : fStyles) {
            InterfacePtr<IObjectStyleInfo> style(db, uid, PMIID(IID_IOBJECTSTYLEINFO));
            if (style && style->GetName() == name)
                return uid;
        }
        return kInvalidUID;
    }
    // Invalid UIDs and UIDs already listed are ignored, so the list holds each style at most once.
    void AddStyle(UID style) override
    {
        if (!style.IsValid() || fStyles.Location(style) >= 0)
            return;
        PreDirty();
        fStyles.push_back(style);
    }
    // On reading, zero references are dropped and the loop ends once the stream goes bad.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        int32 n = fStyles.Length();
        s->XferInt32(n);
        if (s->IsReading()) {
            fStyles.clear();
            for (int32 k = 0; k < n && s->GetStreamState() == IPMStream::kGood; ++k) {
                uint32 id = 0;
                s->XferReference(id);
                if (id)
                    fStyles.push_back(UID(id));
            }
        } else {
            for (UID uid : fStyles) {
                uint32 id = uid.Get();
                s->XferReference(id);
            }
        }
    }

private:
    K2Vector<UID> fStyles;
};

// A document keeps its styles on its workspace; any other root, such as a library, is asked for
// the list directly. Callers hold the result in an InterfacePtr; it is null for a null database or
// a root without a list.
IObjectStyleList* StylesOf(IDataBase* db)
{
    if (!db)
        return nullptr;
    InterfacePtr<IDocument> doc(db, db->GetRootUID(), PMIID(IID_IDOCUMENT));
    if (!doc)
        return static_cast<IObjectStyleList*>(db->Instantiate(db->GetRootUID(), PMIID(IID_IOBJECTSTYLELIST)));
    return static_cast<IObjectStyleList*>(doc->GetDocWorkSpace().Instantiate(PMIID(IID_IOBJECTSTYLELIST)));
}

class CreateObjectStyleCmd : public Command
{
public:
    explicit CreateObjectStyleCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(const PMString& name, const K2Vector<int32>& categories, const AttributeBossList& attrs)
    {
        fName = name;
        fCategories = categories;
        fAttrs = attrs;
    }

protected:
    // The item list only carries the database. The command fails with kGraphicAttrError before
    // creating anything when the name is empty or already used, a category is unknown, or an
    // attribute lacks IGraphicAttrValue.
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        InterfacePtr<IObjectStyleList> list(StylesOf(db));
        if (!list || fName.IsEmpty() || list->FindByName(fName).IsValid())
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        for (int32 c : fCategories)
            if (!KnownCategory(c))
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        for (int32 k = 0; k < fAttrs.CountBosses(); ++k)
            if (!InterfacePtr<IGraphicAttrValue>(
                    static_cast<IGraphicAttrValue*>(fAttrs.QueryBossN(k, PMIID(IID_IGRAPHICATTRVALUE)))))
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        // The style is listed only after its info is set. Its UID goes back through IUIDData when
        // the boss has one, and CreateObjectStyle reads it from there.
        const UID uid = db->NewUID(ClassID(kObjectStyleBoss));
        InterfacePtr<IObjectStyleInfo> style(db, uid, PMIID(IID_IOBJECTSTYLEINFO));
        if (!style)
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        style->Set(fName, fCategories, fAttrs);
        list->AddStyle(uid);
        InterfacePtr<IUIDData> result(this, PMIID(IID_IUIDDATA));
        if (result)
            result->Set(db, uid);
    }
    PMString* CreateName() override { return new PMString("New Object Style", PMString::kDontTranslateDuringCall); }

private:
    PMString fName;
    K2Vector<int32> fCategories;
    AttributeBossList fAttrs;
};

class ApplyObjectStyleCmd : public Command
{
public:
    explicit ApplyObjectStyleCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(UID style, const K2Vector<int32>& categories, bool16 keepOverrides)
    {
        fStyle = style;
        fCategories = categories;
        fKeep = keepOverrides;
    }

protected:
    // Before any item is touched, the code builds the attributes to apply and the attribute
    // classes to clear. A requested category the style lacks is skipped. For a category it has,
    // every table class the style does not define is cleared and the style's own attributes are
    // applied. Example: a style with one fill attribute, asked for fill and stroke, clears the
    // other fill classes, applies that attribute and leaves stroke alone.
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        InterfacePtr<IObjectStyleInfo> style(db, fStyle, PMIID(IID_IOBJECTSTYLEINFO));
        if (!style || fItemList.IsEmpty())
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        AttributeBossList attrs;
        std::vector<ClassID> cleared;
        const AttributeBossList own = style->GetAttributes();
        for (int32 c : fCategories) {
            if (!Contains(style->GetCategories(), c))
                continue;
            for (const GAT::Entry& e : GAT::Entries())
                if (GAT::CategoryOf(ClassID(e.cls)) == c && !own.ContainsAttribute(ClassID(e.cls)))
                    cleared.push_back(ClassID(e.cls));
            for (int32 k = 0; k < own.CountBosses(); ++k)
                if (GAT::CategoryOf(own.GetClassN(k)) == c) {
                    InterfacePtr<IPMUnknown> attr(own.QueryBossN(k, PMIID(IID_IGRAPHICATTRVALUE)));
                    attrs.ApplyAttribute(attr);
                }
        }
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<GraphicStyleDescriptor> item(fItemList.GetRef(i), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
            InterfacePtr<IObjectStyleRef> ref(fItemList.GetRef(i), PMIID(IID_IOBJECTSTYLEREF));
            if (!item || !ref)
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            // With keepOverrides the item keeps its own values of the cleared classes; the style's
            // attributes are applied either way.
            if (!fKeep)
                item->ClearAttributes(cleared);
            item->ApplyAttributes(attrs);
            // The style is recorded on the item even when no requested category matched.
            ref->SetAppliedStyle(fStyle);
        }
    }
    PMString* CreateName() override { return new PMString("Apply Object Style", PMString::kDontTranslateDuringCall); }

private:
    UID fStyle;
    K2Vector<int32> fCategories;
    bool16 fKeep = kFalse;
};

class ObjectStyleUtils : public CPMUnknown<IObjectStyleUtils>
{
public:
    explicit ObjectStyleUtils(IPMUnknown* boss) : CPMUnknown<IObjectStyleUtils>(boss) {}
    IObjectStyleList* QueryObjectStyles(IDataBase* db) const override { return StylesOf(db); }
    // Returns kInvalidUID when the boss is not CreateObjectStyleCmd, db is null, or the command
    // fails. The empty UIDList of db tells the command which database to use.
    UID CreateObjectStyle(IDataBase* db, const PMString& name, const K2Vector<int32>& categories,
                          const AttributeBossList& attrs) const override
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCreateObjectStyleCmdBoss)));
        auto* create = dynamic_cast<CreateObjectStyleCmd*>(cmd.get());
        if (!create || !db)
            return kInvalidUID;
        create->Set(name, categories, attrs);
        cmd->SetItemList(UIDList(db));
        if (CmdUtils::ProcessCommand(cmd) != kSuccess)
            return kInvalidUID;
        InterfacePtr<IUIDData> result(cmd, PMIID(IID_IUIDDATA));
        return result ? result->GetItem() : kInvalidUID;
    }
};

class ObjectStyleApplyUtils : public CPMUnknown<IObjectStyleApplyUtils>
{
public:
    explicit ObjectStyleApplyUtils(IPMUnknown* boss) : CPMUnknown<IObjectStyleApplyUtils>(boss) {}
    // The style must be one of the list's entries, and the list must share the items' database; a
    // null list counts as not listed. The command's own checks come after this, so an empty item
    // list still fails there.
    ErrorCode ApplyObjectStyle(const UIDList& items, const IObjectStyleList* styles, UID style,
                               const K2Vector<int32>& categories, bool16 keepOverrides) const override
    {
        bool listed = false;
        for (int32 n = 0; styles && n < styles->GetStyleCount(); ++n)
            listed = listed || styles->GetNthStyleUID(n) == style;
        if (!listed || ::GetDataBase(styles) != items.GetDataBase())
            return kGraphicAttrError;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kApplyObjectStyleCmdBoss)));
        auto* apply = dynamic_cast<ApplyObjectStyleCmd*>(cmd.get());
        if (!apply)
            return kFailure;
        apply->Set(style, categories, keepOverrides);
        cmd->SetItemList(items);
        return CmdUtils::ProcessCommand(cmd);
    }
};

/// The copy rule of object styles: a reference names the target's style of the same name; a missing one
/// is copied (with the swatches its attributes use) and listed there.
UID CopyObjectStyle(ObjectCopier& copier, UID source, bool16)
{
    // Within one database the reference stays as it is. Otherwise the target's style of the same
    // name is reused even if its attributes differ. The result is kInvalidUID when the source info
    // or the target list cannot be found.
    IDataBase* from = copier.GetSource();
    IDataBase* to = copier.GetTarget();
    if (from == to)
        return source;
    InterfacePtr<IObjectStyleInfo> style(from, source, PMIID(IID_IOBJECTSTYLEINFO));
    InterfacePtr<IObjectStyleList> list(StylesOf(to));
    if (!style || !list)
        return kInvalidUID;
    const UID same = list->FindByName(style->GetName());
    if (same.IsValid())
        return same;
    const UID copy = copier.Copy(source);
    if (copy.IsValid())
        list->AddStyle(copy);
    return copy;
}

// Defines kObjectStyleBoss with only the info interface and installs CopyObjectStyle as the copy
// rule for that class. It attaches style references to spline and group items, and style lists to
// document workspaces and libraries, the two places StylesOf looks.
void AtHostStart()
{
    using namespace HostFactories;
    RegisterPersistent<ObjectStyleRef>(kObjectStyleRefImpl);
    RegisterPersistent<ObjectStyleInfo>(kObjectStyleInfoImpl);
    RegisterPersistent<ObjectStyleList>(kObjectStyleListImpl);
    Register<ObjectStyleUtils>(kObjectStyleUtilsImpl);
    Register<ObjectStyleApplyUtils>(kObjectStyleApplyUtilsImpl);
    Register<CreateObjectStyleCmd>(kCreateObjectStyleCmdImpl);
    Register<ApplyObjectStyleCmd>(kApplyObjectStyleCmdImpl);
    DefineClass(kObjectStyleBoss, "kObjectStyleBoss", {{IID_IOBJECTSTYLEINFO, kObjectStyleInfoImpl}});
    DefineClass(kCreateObjectStyleCmdBoss, "kCreateObjectStyleCmdBoss",
                {{IID_ICOMMAND, kCreateObjectStyleCmdImpl}, {IID_IUIDDATA, kUIDDataImpl}});
    DefineClass(kApplyObjectStyleCmdBoss, "kApplyObjectStyleCmdBoss", {{IID_ICOMMAND, kApplyObjectStyleCmdImpl}});
    ObjectCopier::SetRule(ClassID(kObjectStyleBoss), &CopyObjectStyle);
    ObjectModel& om = ObjectModel::Instance();
    auto add = [&om](uint32 cls, uint32 iid, uint32 impl) {
        om.AddInterfaceToClass(ClassID(cls), PMIID(iid), ImplementationID(impl));
    };
    for (uint32 cls : {uint32(kSplineItemBoss), uint32(kGroupItemBoss)})
        add(cls, IID_IOBJECTSTYLEREF, kObjectStyleRefImpl);
    add(kDocWorkSpaceBoss, IID_IOBJECTSTYLELIST, kObjectStyleListImpl);
    add(kLibraryBoss, IID_IOBJECTSTYLELIST, kObjectStyleListImpl);
    add(kUtilsBoss, IID_IOBJECTSTYLEUTILS, kObjectStyleUtilsImpl);
    add(kUtilsBoss, IID_IOBJECTSTYLEAPPLYUTILS, kObjectStyleApplyUtilsImpl);
}

// Adds AtHostStart to the start hooks during static initialization; the stored value itself is
// never read.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
