/*
 * Implements the parts of the two library boss classes. A library root object holds its read-only
 * state, its list of items and key/value metadata. A library asset holds its ID, name, metadata
 * and a hierarchy of page items. The library keeps each item as an (ID, UID) pair in the same
 * database, and an asset reaches its library through the database's root UID. Each persistent
 * field change calls PreDirty first, while setting a value it already has returns early without
 * it. RegisterLibraries runs as a host start hook, registering the factories and script objects,
 * then defining both classes, then calling RegisterLibraryManager.
 */
#include "BossScriptObject.h"
#include "CPMUnknown.h"
#include "DataBase.h"
#include "ErrorUtils.h"
#include "FileUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PersistUtils.h"
#include "TextIDs.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

void RegisterLibraryManager();

namespace {

// The read-only state is kept as an error code: kSuccess means writable, and any other code is
// both the flag and its reason. There is no ReadWrite here, so the state lives only in memory.
class Library : public CPMUnknown<ILibrary>
{
public:
    explicit Library(IPMUnknown* boss) : CPMUnknown<ILibrary>(boss) {}

    // The name is the base name of the database's file; with no database it comes from an empty
    // IDFile.
    PMString GetName() const override { return FileUtils::GetBaseFileName(GetSysFile()); }
    IDFile GetSysFile() const override
    {
        IDataBase* db = ::GetDataBase(this);
        return db ? db->GetSysFile() : IDFile();
    }
    bool16 IsReadOnly() const override { return fReason != kSuccess ? kTrue : kFalse; }
    // Clearing resets the reason, but setting keeps a reason already given: SetReadOnlyReason(x)
    // followed by SetReadOnly(kTrue) still reports x, and only a writable library gets
    // kLibraryReadOnlyError.
    void SetReadOnly(bool16 readOnly) override
    {
        if (!readOnly)
            fReason = kSuccess;
        else if (fReason == kSuccess)
            fReason = kLibraryReadOnlyError;
    }
    ErrorCode GetReadOnlyReason() const override { return fReason; }
    void SetReadOnlyReason(ErrorCode reason) override { fReason = reason; }

private:
    ErrorCode fReason = kSuccess;
};

class LibraryItems : public CPMUnknown<ILibraryItems>
{
public:
    explicit LibraryItems(IPMUnknown* boss) : CPMUnknown<ILibraryItems>(boss) {}

    int32 CountItems() const override { return static_cast<int32>(fItems.size()); }
    LibraryAssetID GetNthItemID(int32 index) const override
    {
        return index >= 0 && index < CountItems() ? fItems[static_cast<size_t>(index)].first
                                                  : kInvalidLibraryAssetID;
    }
    UID GetItemUID(LibraryAssetID id) const override
    {
        IDataBase* db = ::GetDataBase(this);
        // A linear search over the list; a match with a negative ID, or whose UID is no longer
        // valid in this database, gives kInvalidUID.
        for (const auto& item : fItems)
            if (item.first == id && id >= 0)
                return db && db->IsValidUID(UID(item.second)) ? UID(item.second) : kInvalidUID;
        return kInvalidUID;
    }
    IPMUnknown* QueryItem(LibraryAssetID id) const override
    {
        IDataBase* db = ::GetDataBase(this);
        const UID uid = GetItemUID(id);
        return db && uid.IsValid() ? db->Instantiate(uid, PMIID(IID_ILIBRARYASSET)) : nullptr;
    }
    ErrorCode UpdateItem(IPMUnknown* item, bool16 /*nameChanged*/, int32 /*flags*/) override
    {
        InterfacePtr<ILibraryAsset> asset(item, PMIID(IID_ILIBRARYASSET));
        // Refuses an item from another database, or one whose ID maps to a different UID in this
        // list.
        if (!asset || ::GetDataBase(asset) != ::GetDataBase(this) || GetItemUID(asset->GetID()) != ::GetUID(asset))
            return kLibraryAssetNotFoundError;
        InterfacePtr<ILibrary> library(this, PMIID(IID_ILIBRARY));
        if (!library || library->IsReadOnly())
            return kLibraryReadOnlyError;
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        // The whole library is saved through the manager; nameChanged and flags are not used.
        return manager ? manager->SaveLibrary(library) : kFailure;
    }
    LibraryAssetID AddItem(UID asset) override
    {
        // IDs are never given twice, so that a stale ID cannot name a later item.
        int64 next = fNext > 0 ? fNext : 0;
        for (const auto& item : fItems)
            next = std::max<int64>(next, int64(item.first) + 1);
        // An invalid UID is refused before any state changes, so nothing is marked dirty.
        if (next > INT32_MAX || !asset.IsValid())
            return kInvalidLibraryAssetID; // the IDs are used up
        PreDirty();
        fItems.emplace_back(static_cast<int32>(next), asset.Get());
        // fNext is capped at INT32_MAX so it still fits its int32 type.
        fNext = next + 1 > INT32_MAX ? INT32_MAX : static_cast<int32>(next + 1);
        return static_cast<LibraryAssetID>(next);
    }
    // Removes the first item with the ID. fNext is left as it is, and an unknown ID returns kFalse
    // without PreDirty.
    bool16 RemoveItem(LibraryAssetID id) override
    {
        for (auto it = fItems.begin(); it != fItems.end(); ++it)
            if (it->first == id) {
                PreDirty();
                fItems.erase(it);
                return kTrue;
            }
        return kFalse;
    }

    // Stream layout: fNext, the item count, then each (ID, UID) pair. Reading replaces the list,
    // stops once the stream leaves kGood, and drops negative IDs.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt32(fNext);
        int32 n = CountItems();
        s->XferInt32(n);
        if (s->IsReading()) {
            fItems.clear();
            for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
                int32 id = 0;
                uint32 uid = 0;
                s->XferInt32(id);
                s->XferID(uid);
                if (id >= 0 && s->GetStreamState() == IPMStream::kGood)
                    fItems.emplace_back(id, uid);
            }
        } else {
            for (auto& item : fItems) {
                s->XferInt32(item.first);
                s->XferID(item.second);
            }
        }
    }

private:
    /// (ID, UID of the item object), in the order the items were added.
    std::vector<std::pair<int32, uint32>> fItems;
    /// The least ID the next item gets.
    LibraryAssetID fNext = 0;
};

// Keeps UTF-16 key to (value, type) pairs in a sorted map; the same implementation serves both the
// library and the asset bosses.
class LibraryMetaData : public CPMUnknown<ILibraryMetaData>
{
public:
    explicit LibraryMetaData(IPMUnknown* boss) : CPMUnknown<ILibraryMetaData>(boss) {}

    void SetValue(const PMString& key, const PMString& value, const PMString& type) override
    {
        // An empty key is ignored, and a read-only library refuses any change.
        if (key.UTF16().empty() || Refused())
            return;
        auto it = fValues.find(key.UTF16());
        // An identical value and type return before PreDirty.
        if (it != fValues.end() && it->second.first == value.UTF16() && it->second.second == type.UTF16())
            return;
        PreDirty();
        fValues[key.UTF16()] = {value.UTF16(), type.UTF16()};
    }
    bool16 GetValue(const PMString& key, PMString& value, PMString& type) const override
    {
        auto it = fValues.find(key.UTF16());
        if (it == fValues.end())
            return kFalse;
        value = PMString(it->second.first);
        type = PMString(it->second.second);
        return kTrue;
    }
    bool16 RemoveValue(const PMString& key) override
    {
        auto it = fValues.find(key.UTF16());
        if (it == fValues.end() || Refused())
            return kFalse;
        PreDirty();
        fValues.erase(it);
        return kTrue;
    }
    int32 CountKeys() const override { return static_cast<int32>(fValues.size()); }
    // Keys come in the map's order, sorted by UTF-16 code units rather than insertion order;
    // std::advance is linear, so walking all keys by index costs quadratic time.
    PMString GetNthKey(int32 index) const override
    {
        if (index < 0 || index >= CountKeys())
            return PMString();
        auto it = fValues.begin();
        std::advance(it, index);
        return PMString(it->first);
    }

    // Stream layout: the count, then key, value and type for each entry. Reading replaces the map
    // and skips entries read after a stream failure or with an empty key.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        int32 n = CountKeys();
        s->XferInt32(n);
        if (s->IsReading()) {
            fValues.clear();
            for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
                PMString key, value, type;
                key.ReadWrite(s);
                value.ReadWrite(s);
                type.ReadWrite(s);
                if (s->GetStreamState() == IPMStream::kGood && !key.UTF16().empty())
                    fValues[key.UTF16()] = {value.UTF16(), type.UTF16()};
            }
        } else {
            for (const auto& v : fValues) {
                PMString key(v.first), value(v.second.first), type(v.second.second);
                key.ReadWrite(s);
                value.ReadWrite(s);
                type.ReadWrite(s);
            }
        }
    }

private:
    /// True, with the global error code set to kLibraryReadOnlyError, for metadata of a read-only library
    /// (of the library or of one of its items), which takes no change.
    bool Refused() const
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<ILibrary> library(
            db ? static_cast<ILibrary*>(db->Instantiate(db->GetRootUID(), PMIID(IID_ILIBRARY))) : nullptr);
        if (!library || !library->IsReadOnly())
            return false;
        ErrorUtils::PMSetGlobalErrorCode(kLibraryReadOnlyError);
        return true;
    }

    std::map<std::u16string, std::pair<std::u16string, std::u16string>> fValues;
};

class LibraryAsset : public CPMUnknown<ILibraryAsset>
{
public:
    explicit LibraryAsset(IPMUnknown* boss) : CPMUnknown<ILibraryAsset>(boss) {}

    LibraryAssetID GetID() const override { return fID; }
    // The holder is the database root asked for ILibraryItems, which is the library that lists
    // this item.
    IPMUnknown* QueryHolder() const override
    {
        IDataBase* db = ::GetDataBase(this);
        return db ? db->Instantiate(db->GetRootUID(), PMIID(IID_ILIBRARYITEMS)) : nullptr;
    }
    // The page items are the hierarchy's children in child order; a boss without IHierarchy gives
    // an empty list.
    UIDList GetPageItems() const override
    {
        UIDList items(::GetDataBase(this));
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        for (int32 i = 0; node && i < node->GetChildCount(); ++i)
            items.Append(node->GetChildUID(i));
        return items;
    }
    // Editable only when the library is writable and is the very object the manager has open for
    // its file.
    bool16 IsEditable() const override
    {
        InterfacePtr<IPMUnknown> holder(QueryHolder());
        InterfacePtr<ILibrary> library(holder, PMIID(IID_ILIBRARY));
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        if (!library || library->IsReadOnly() || !manager)
            return kFalse;
        InterfacePtr<ILibrary> open(manager->QueryLibraryByFile(library->GetSysFile()));
        return open.get() == library.get() ? kTrue : kFalse;
    }
    // Only marks the asset changed for undo; no field of it changes.
    void Changed() override { PreDirty(); }
    void SetID(LibraryAssetID id) override
    {
        if (id == fID)
            return;
        PreDirty();
        fID = id;
    }

    void ReadWrite(IPMStream* s, ImplementationID) { s->XferInt32(fID); }

private:
    LibraryAssetID fID = kInvalidLibraryAssetID;
};

class LibraryItemName : public CPMUnknown<ILibraryItemName>
{
public:
    explicit LibraryItemName(IPMUnknown* boss) : CPMUnknown<ILibraryItemName>(boss) {}

    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override
    {
        // Names are compared as UTF-16, so an equal name causes no PreDirty.
        if (name.UTF16() == fName.UTF16())
            return;
        PreDirty();
        fName = name;
    }
    void ReadWrite(IPMStream* s, ImplementationID) { fName.ReadWrite(s); }

private:
    PMString fName;
};

// Registers the five implementations, the two script objects and both boss classes, then the
// library manager.
void RegisterLibraries()
{
    using namespace HostFactories;
    Register<Library>(kLibraryImpl);
    RegisterPersistent<LibraryItems>(kLibraryItemsImpl);
    RegisterPersistent<LibraryMetaData>(kLibraryMetaDataImpl);
    RegisterPersistent<LibraryAsset>(kLibraryAssetImpl);
    RegisterPersistent<LibraryItemName>(kLibraryItemNameImpl);
    // Scripts address a library and its items as the objects themselves.
    Register<BossScriptObject<kLibraryObjectScriptElement.Get()>>(kLibraryScriptObjectImpl);
    Register<BossScriptObject<kLibraryItemObjectScriptElement.Get()>>(kLibraryItemScriptObjectImpl);
    // A library holds the styles its items use, as a document does (matched by name when items come and go).
    DefineClass(kLibraryBoss, "kLibraryBoss",
                {{IID_ILIBRARY, kLibraryImpl},
                 {IID_ILIBRARYITEMS, kLibraryItemsImpl},
                 {IID_ILIBRARYMETADATA, kLibraryMetaDataImpl},
                 {IID_ISTYLETABLE, kStyleTableImpl},
                 {IID_ISCRIPT, kLibraryScriptObjectImpl}});
    DefineClass(kLibraryAssetBoss, "kLibraryAssetBoss",
                {{IID_ILIBRARYASSET, kLibraryAssetImpl},
                 {IID_ILIBRARYITEMNAME, kLibraryItemNameImpl},
                 {IID_ILIBRARYMETADATA, kLibraryMetaDataImpl},
                 {IID_IHIERARCHY, kHierarchyImpl},
                 {IID_ISCRIPT, kLibraryItemScriptObjectImpl}});
    RegisterLibraryManager();
}

// The hook is added during static initialization and runs when Host::Start calls
// HostStartHooks::RunAll.
const bool gHooked = HostStartHooks::Add(&RegisterLibraries);

} // namespace
