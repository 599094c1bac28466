#include "CScriptProvider.h"
#include "DocumentUtils.h"
#include "GildensID.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItemName.h"
#include "IQvStylingUtils.h"
#include "IScript.h"
#include "IScriptRequestData.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableScriptUtils.h"
#include "ITextModel.h"
#include "ITextTarget.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PackageEntriesText.h"
#include "PageItemIDs.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "ScriptData.h"

#include <algorithm>
#include <vector>

namespace {

/// Where "Qeas" applies a package: to page items, to a range of a story, or to cells of a table.
enum class ApplyMode { kPageItems, kText, kTable };

/// The targets "Qeas" collected from its parameter.
struct ApplyTargets
{
    ApplyMode mode = ApplyMode::kPageItems;
    UIDList items;
    RangeData range;
    GridArea area;
};

/// The objects a "Qeas" parameter names: a list whose first element is an object gives the objects of its
/// elements; any other value is read as objects (none when it holds none).
ScriptList TargetObjects(const ScriptData& value)
{
    ScriptList objects;
    ScriptListData list;
    if (value.GetList(list) == kSuccess && !list.empty()) {
        if (list[0].GetType() != ScriptData::kObject)
            return objects;
        for (const ScriptData& element : list) {
            InterfacePtr<IScript> object(static_cast<IScript*>(element.QueryObject(PMIID(IID_ISCRIPT))));
            if (object)
                objects.push_back(object);
        }
        return objects;
    }
    if (value.GetObjectList(objects) != kSuccess)
        objects.clear();
    return objects;
}

/// Whether an object belongs to a document (and not, say, to a library).
bool InDocument(const UIDRef& ref)
{
    return ref.GetDataBase() && ref.GetUID() != kInvalidUID &&
           PageItemUtils::GetDocumentRoot(ref.GetDataBase()) != UIDRef::gNull;
}

/// The page item a script object names as a target: itself, or for an image, a vector graphic or a
/// multi-column item, the frame that holds it; gNull when it names no object of a document.
UIDRef PageItemTarget(IScript* object)
{
    UIDRef item = ::GetUIDRef(object);
    IDataBase* db = item.GetDataBase();
    if (!InDocument(item))
        return UIDRef::gNull;
    const ClassID cls = db->GetClass(item.GetUID());
    if (cls == ClassID(kImageItemBoss) || cls == ClassID(kVectorGraphicItemBoss) || cls == ClassID(kMultiColumnItemBoss)) {
        InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
        const UID parent = node ? node->GetParentUID() : kInvalidUID;
        item = parent == kInvalidUID ? UIDRef::gNull : UIDRef(db, parent);
    }
    return item;
}

/// Walks the objects in order: table cells or text end the walk and become the one target; every other
/// object adds its page item. Page items of another document than the first target's, and objects outside
/// documents (such as library items), are left out.
ApplyTargets CollectTargets(const ScriptList& objects)
{
    ApplyTargets targets;
    for (const InterfacePtr<IScript>& object : objects) {
        InterfacePtr<ITableCellScriptTarget> cells(object.get(), PMIID(IID_ITABLECELLSCRIPTTARGET));
        if (cells && InDocument(cells->GetTable())) {
            InterfacePtr<ITableModel> table(cells->QueryTableModel());
            targets.items = table ? UIDList(::GetUIDRef(table)) : UIDList();
            targets.area = cells->GetGridArea();
            targets.mode = ApplyMode::kTable;
            break;
        }
        InterfacePtr<ITextTarget> text(object.get(), PMIID(IID_ITEXTTARGET));
        if (text && (text->GetTextModel() == UIDRef::gNull || InDocument(text->GetTextModel()))) {
            InterfacePtr<ITextModel> story(text->QueryTextModel());
            if (story) {
                // A caret stands for the range the text model gives for it: the text that holds it.
                targets.range = text->GetRange();
                if (targets.range.IsInsertionPoint())
                    targets.range = story->GetRangeOfIndex(targets.range.Start());
                targets.items = UIDList(::GetUIDRef(story));
                targets.mode = ApplyMode::kText;
            }
            break;
        }
        const UIDRef item = PageItemTarget(object.get());
        if (item == UIDRef::gNull)
            continue;
        if (targets.items.IsEmpty() && !targets.items.GetDataBase())
            targets.items = UIDList(item.GetDataBase());
        if (item.GetDataBase() == targets.items.GetDataBase())
            targets.items.Append(item.GetUID());
    }
    return targets;
}

/// True when any of the objects is gone (its document or library was closed), or is a deleted object that
/// only a redo could bring back (a frame whose creation was undone): applying to it would record a step and
/// lose that redo.
bool AnyGone(const ScriptList& objects)
{
    for (const InterfacePtr<IScript>& object : objects) {
        if (object && object->IsGone())
            return true;
        const UIDRef ref = object ? ::GetUIDRef(object.get()) : UIDRef::gNull;
        if (ref.GetDataBase() && ref.GetUID() != kInvalidUID && !ref.GetDataBase()->IsValidUID(ref.GetUID()))
            return true;
    }
    return false;
}

/// Brings a database's document to the front while it lives, so that the package's source is placed there
/// and the application is a step of that document; then brings back the document that was in front.
class FrontDocumentScope
{
public:
    explicit FrontDocumentScope(IDataBase* db)
    {
        IDocument* front = DocumentUtils::GetFrontDocument();
        InterfacePtr<IDocument> target(db, db ? db->GetRootUID() : kInvalidUID, PMIID(IID_IDOCUMENT));
        if (!front || !target || front == target.get())
            return;
        fFormer = ::GetDataBase(front);
        DocumentUtils::BringToFront(target);
    }
    ~FrontDocumentScope()
    {
        if (!fFormer)
            return;
        // The former front document may have been closed meanwhile.
        const std::vector<IDataBase*> open = DocumentUtils::GetOpenDocuments();
        if (std::find(open.begin(), open.end(), fFormer) == open.end())
            return;
        InterfacePtr<IDocument> former(fFormer, fFormer->GetRootUID(), PMIID(IID_IDOCUMENT));
        DocumentUtils::BringToFront(former);
    }
    FrontDocumentScope(const FrontDocumentScope&) = delete;
    FrontDocumentScope& operator=(const FrontDocumentScope&) = delete;

private:
    IDataBase* fFormer = nullptr;
};

/// The library that holds a library item's object (one reference), or null.
ILibrary* QueryLibraryOf(IScript* object)
{
    InterfacePtr<ILibraryAsset> asset(object, PMIID(IID_ILIBRARYASSET));
    InterfacePtr<IPMUnknown> holder(asset ? asset->QueryHolder() : nullptr);
    return holder ? static_cast<ILibrary*>(holder->QueryInterface(PMIID(IID_ILIBRARY))) : nullptr;
}

} // namespace

/// The package properties of library items ("Qsal" the attribute entries as text, "Qsvk" the shortcut's
/// host key, "Qsvm" its modifiers) and the method "Qeas", which applies the item to objects of a document.
/// Every change of package data goes through the undoable package-data command. Items of a closed library, and
/// targets of a closed document, are refused (kScriptObjectGoneError); writes to an item of a read-only
/// library are refused with kLibraryReadOnlyError. "Qeas" applies in the targets' document, brought to the front
/// for the time: the source is placed there and the step is that document's.
class PageItemScriptProvider : public CScriptProvider
{
public:
    explicit PageItemScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    ~PageItemScriptProvider() override = default;

    ErrorCode HandleMethod(ScriptID method, IScriptRequestData* data, IScript* object) override
    {
        if (method != ScriptID(kApplyPackageMethodScriptID))
            return CScriptProvider::HandleMethod(method, data, object);
        if (object && object->IsGone())
            return kScriptObjectGoneError;
        ScriptData value;
        if (!data || data->ExtractRequestData(ScriptID(kApplyPackageTargetsParamScriptID), value) != kSuccess)
            return kFailure;
        const ScriptList objects = TargetObjects(value);
        if (AnyGone(objects))
            return kScriptObjectGoneError;
        const ApplyTargets targets = CollectTargets(objects);
        if (targets.items.IsEmpty())
            return kSuccess;

        InterfacePtr<ILibraryAsset> asset(object, PMIID(IID_ILIBRARYASSET));
        InterfacePtr<IPMUnknown> holder(asset ? asset->QueryHolder() : nullptr);
        InterfacePtr<ILibrary> library(holder.get(), PMIID(IID_ILIBRARY));
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        if (!asset || !library || !utils)
            return kSuccess;
        const K2Vector<LibraryAssetID> items{asset->GetID()};
        InterfacePtr<ILibraryItemName> name(object, PMIID(IID_ILIBRARYITEMNAME));
        const PMString itemName = name ? name->GetName() : PMString();
        InterfacePtr<ILibraryExtension> package(object, PMIID(IID_ILIBRARYEXTENSION));
        const K2Vector<int32> codes = package && package->CountEntries() > 0 ? package->GetEnabledCodes()
                                                                             : utils->GetDefaultAttributeCodes();
        const FrontDocumentScope front(targets.items.GetDataBase());
        switch (targets.mode) {
        case ApplyMode::kTable:
            utils->ApplyToTableSelection(items, codes, library, targets.items, targets.area, itemName,
                                         IQvStylingUtils::kTagItems);
            break;
        case ApplyMode::kText:
            utils->ApplyGildenToText(items, codes, library, targets.items, targets.range);
            break;
        case ApplyMode::kPageItems:
            utils->ApplyToLayoutSelection(items, codes, library, targets.items, itemName, IQvStylingUtils::kTagItems);
            break;
        }
        return kSuccess;
    }

    ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) override
    {
        if (property != ScriptID(kAttributeListPropertyScriptID) && property != ScriptID(kShortcutKeyPropertyScriptID) &&
            property != ScriptID(kShortcutModifiersPropertyScriptID))
            return CScriptProvider::AccessProperty(property, data, object);
        if (object && object->IsGone())
            return kScriptObjectGoneError;
        InterfacePtr<ILibraryExtension> package(object, PMIID(IID_ILIBRARYEXTENSION));
        if (!data || !package)
            return kFailure;
        const bool entriesOnly = data->IsPropertyGet() && property == ScriptID(kAttributeListPropertyScriptID);
        // Reading the entries needs the package data alone; the shortcut and every write need the utilities.
        InterfacePtr<ILibraryExtensionUtils> utils(entriesOnly ? nullptr
                                                               : UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        if (!entriesOnly && !utils)
            return kFailure;
        const UIDRef item = ::GetUIDRef(object);
        if (data->IsPropertyGet()) {
            ScriptData reply;
            if (entriesOnly) {
                reply.SetPMString(PackageEntriesText::Format(package->GetEntries()));
            } else {
                int16 modifiers = 0;
                const int32 key = utils->GetShortcutKey(item, &modifiers);
                reply.SetInt32(property == ScriptID(kShortcutKeyPropertyScriptID) ? key : int32(modifiers));
            }
            data->AppendReturnData(object, property, reply);
            return kSuccess;
        }
        if (data->IsPropertyPut()) {
            InterfacePtr<ILibrary> library(QueryLibraryOf(object));
            if (library && library->IsReadOnly())
                return kLibraryReadOnlyError;
            int16 modifiers = 0;
            int32 key = utils->GetShortcutKey(item, &modifiers);
            ScriptData given;
            data->ExtractRequestData(property, given);
            K2Vector<AttributeDataEntry> entries;
            if (property == ScriptID(kAttributeListPropertyScriptID)) {
                PMString text;
                given.GetPMString(text);
                entries = PackageEntriesText::Parse(text);
            } else {
                int32 number = 0;
                if (given.GetInt32(number) != kSuccess)
                    number = 0;
                if (property == ScriptID(kShortcutKeyPropertyScriptID))
                    key = number;
                else
                    modifiers = static_cast<int16>(number & 0xFFFF);
                entries = package->GetEntries();
            }
            utils->SetPackageData(item, entries, kTrue, key, modifiers, nullptr);
            return kSuccess;
        }
        return kFailure;
    }
};

CREATE_PMINTERFACE(PageItemScriptProvider, kPageItemScriptProviderImpl);
