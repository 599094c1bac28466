/*
 * Implements the host's animation and media interfaces for page items and registers them at host
 * start. Each item's animation state is one immutable AnimationRecord held by AnimationData.
 * AnimationAccess reads that record and changes it by copying, editing and calling Set, and the
 * animation utilities and AddAnimationTimingCmd all go through AnimationAccess. Media items carry
 * MediaData, MediaEntries and MediaSettings, which persist through ReadWrite. SetMediaSettingsCmd
 * copies the values gathered in MediaSettingsData onto each item of its list. AtHostStart, hooked
 * during static initialization, registers the implementations and defines or extends the classes
 * that use them.
 */
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "FileUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IAnimationMedia.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "KeptState.h"
#include "ObjectModel.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Caps the entries read per list from a stream and the nodes visited by one item search.
constexpr int32 kMaxEntries = 100000;

// The count goes first and one code path both reads and writes, so the field order is the same in
// both directions.
void XferSettings(IPMStream* s, std::vector<AnimationSetting>& list)
{
    int32 n = static_cast<int32>(list.size());
    s->XferInt32(n);
    if (s->IsReading()) {
        list.clear();
        // A read stops at kMaxEntries or as soon as the stream is no longer good, so a corrupt
        // count cannot make the loop run without end.
        for (int32 k = 0; k < n && k < kMaxEntries && s->GetStreamState() == IPMStream::kGood; ++k) {
            AnimationSetting a;
            s->XferInt32(a.key);
            a.value.ReadWrite(s);
            list.push_back(a);
        }
        return;
    }
    for (AnimationSetting& a : list) {
        s->XferInt32(a.key);
        a.value.ReadWrite(s);
    }
}

/// The animation record of a frame, shared until it changes, so that undo keeps it (IKeptState) without
/// writing it out.
class AnimationData : public CPMUnknown<IAnimationData>, public IKeptState
{
public:
    // Starts with a default record, so Get always has a record to return.
    explicit AnimationData(IPMUnknown* boss)
        : CPMUnknown<IAnimationData>(boss), fRecord(std::make_shared<const AnimationRecord>())
    {
    }
    const AnimationRecord& Get() const override { return *fRecord; }
    void Set(const AnimationRecord& record) override
    {
        PreDirty();
        // A new shared record replaces the old one instead of changing it, so a record handed out
        // by KeepState keeps its old contents.
        fRecord = std::make_shared<const AnimationRecord>(record);
    }
    // Returns the shared pointer itself; the record is const, so nothing copies it until PutState
    // puts it back.
    std::shared_ptr<const void> KeepState() const override { return fRecord; }
    void PutState(const std::shared_ptr<const void>& kept) override
    {
        fRecord = std::static_pointer_cast<const AnimationRecord>(kept);
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        // Works on a copy: when writing, the stored record is never altered, and when reading, the
        // copy is filled field by field in the same order in which it was written.
        AnimationRecord r = *fRecord;
        s->XferBool(r.animated);
        XferSettings(s, r.settings);
        s->XferBool(r.extended);
        for (GraphicValue& v : r.singles)
            v.ReadWrite(s);
        for (auto& list : r.lists)
            XferSettings(s, list);
        s->XferBool(r.hasKeyed);
        XferSettings(s, r.keyed);
        XferSettings(s, r.timing);
        // Only a read installs the copy, as a new shared record, leaving any kept state untouched.
        if (!s->IsWriting())
            fRecord = std::make_shared<const AnimationRecord>(std::move(r));
    }

private:
    std::shared_ptr<const AnimationRecord> fRecord;
};

/// Reads and changes an item's animation record.
class AnimationAccess
{
public:
    explicit AnimationAccess(const UIDRef& item) : fData(item, PMIID(IID_IANIMATIONDATA)) {}
    explicit operator bool() const { return fData.get() != nullptr; }
    const AnimationRecord& Get() const
    {
        // Items without IID_IANIMATIONDATA read as this default record, so every getter returns
        // empty or false values for them.
        static const AnimationRecord none;
        return fData ? fData->Get() : none;
    }
    template <class F>
    bool16 Change(F change)
    {
        if (!fData)
            return kFalse;
        AnimationRecord r = fData->Get();
        // If the edit returns false, Set is never called and the stored record stays as it was.
        if (!change(r))
            return kFalse;
        fData->Set(r);
        return kTrue;
    }

private:
    InterfacePtr<IAnimationData> fData;
};

class AnimationUtils : public CPMUnknown<IAnimationUtils>
{
public:
    explicit AnimationUtils(IPMUnknown* boss) : CPMUnknown<IAnimationUtils>(boss) {}
    bool16 IsAnimated(const UIDRef& item) const override { return AnimationAccess(item).Get().animated; }
    std::vector<AnimationSetting> GetSettings(const UIDRef& item) const override
    {
        return AnimationAccess(item).Get().settings;
    }
    ErrorCode ApplySettings(const UIDRef& item, const std::vector<AnimationSetting>& settings) const override
    {
        AnimationAccess a(item);
        return a.Change([&](AnimationRecord& r) {
            r.settings = settings;
            // Applying settings also marks the item as animated, whatever the list holds, even
            // when it is empty.
            r.animated = kTrue;
            return true;
        }) ? ErrorCode(kSuccess)
           : ErrorCode(kGraphicAttrError);
    }
    bool16 HasExtendedData(const UIDRef& item) const override { return AnimationAccess(item).Get().extended; }
    GraphicValue GetSingle(const UIDRef& item, int32 which) const override
    {
        // Indexes outside 0 to 7 give a default GraphicValue instead of a read.
        return which >= 0 && which < 8 ? AnimationAccess(item).Get().singles[which] : GraphicValue();
    }
    bool16 SetSingle(const UIDRef& item, int32 which, const GraphicValue& value) const override
    {
        AnimationAccess a(item);
        return a.Change([&](AnimationRecord& r) {
            if (which < 0 || which >= 8)
                return false;
            r.singles[which] = value;
            // Only a single from 0 to 2 sets the extended flag, and no call here clears the flag.
            r.extended = r.extended || which < 3;
            return true;
        });
    }
    int32 CountListEntries(const UIDRef& item, int32 list) const override
    {
        return list >= 0 && list < 4 ? static_cast<int32>(AnimationAccess(item).Get().lists[list].size()) : 0;
    }
    bool16 GetListEntry(const UIDRef& item, int32 list, int32 index, AnimationSetting* entry) const override
    {
        if (list < 0 || list >= 4 || !entry)
            return kFalse;
        const auto& l = AnimationAccess(item).Get().lists[list];
        if (index < 0 || index >= static_cast<int32>(l.size()))
            return kFalse;
        *entry = l[static_cast<size_t>(index)];
        return kTrue;
    }
    bool16 SetListEntry(const UIDRef& item, int32 list, const AnimationSetting& entry) const override
    {
        AnimationAccess a(item);
        return a.Change([&](AnimationRecord& r) {
            if (list < 0 || list >= 4)
                return false;
            auto& l = r.lists[list];
            // A key already in the list is replaced in place and a new key is appended, so setting
            // only through this method keeps keys unique per list.
            auto same = std::find_if(l.begin(), l.end(), [&](const AnimationSetting& e) { return e.key == entry.key; });
            if (same != l.end())
                *same = entry;
            else
                l.push_back(entry);
            return true;
        });
    }
    bool16 GetKeyedSettings(const UIDRef& item, std::vector<AnimationSetting>& out) const override
    {
        const AnimationRecord& r = AnimationAccess(item).Get();
        // Without hasKeyed, out is left as it was, and false tells the caller that no keyed
        // settings were ever set.
        if (!r.hasKeyed)
            return kFalse;
        out = r.keyed;
        return kTrue;
    }
    bool16 SetKeyedSettings(const UIDRef& item, const std::vector<AnimationSetting>& settings) const override
    {
        AnimationAccess a(item);
        return a.Change([&](AnimationRecord& r) {
            r.keyed = settings;
            r.hasKeyed = kTrue;
            return true;
        });
    }
};

class AnimationTimingUtils : public CPMUnknown<IAnimationTimingUtils>
{
public:
    explicit AnimationTimingUtils(IPMUnknown* boss) : CPMUnknown<IAnimationTimingUtils>(boss) {}
    int32 CountTimingEntries(const UIDRef& item) const override
    {
        return static_cast<int32>(AnimationAccess(item).Get().timing.size());
    }
    AnimationSetting GetTimingEntry(const UIDRef& item, int32 index) const override
    {
        const auto& t = AnimationAccess(item).Get().timing;
        // An index out of range gives a default entry rather than an error.
        return index >= 0 && index < static_cast<int32>(t.size()) ? t[static_cast<size_t>(index)] : AnimationSetting();
    }
};

class AnimationTimingData : public CPMUnknown<IAnimationTimingData>
{
public:
    explicit AnimationTimingData(IPMUnknown* boss) : CPMUnknown<IAnimationTimingData>(boss) {}
    void Set(const UIDRef& item, const AnimationSetting& entry) override
    {
        fItem = item;
        fEntry = entry;
    }
    UIDRef GetItem() const override { return fItem; }
    AnimationSetting GetEntry() const override { return fEntry; }

private:
    UIDRef fItem;
    AnimationSetting fEntry;
};

/// Appends the data's timing entry to the data's item.
class AddAnimationTimingCmd : public Command
{
public:
    explicit AddAnimationTimingCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void SetUpTarget() override
    {
        InterfacePtr<IAnimationTimingData> data(this, PMIID(IID_IANIMATIONTIMINGDATA));
        // Without timing data, the command falls back to the database of its item list.
        SetTarget(data ? data->GetItem().GetDataBase() : fItemList.GetDataBase());
    }
    void Do() override
    {
        InterfacePtr<IAnimationTimingData> data(this, PMIID(IID_IANIMATIONTIMINGDATA));
        // Without data, an empty UIDRef finds no animation data, Change fails, and the global
        // error code is set.
        AnimationAccess a(data ? data->GetItem() : UIDRef());
        const AnimationSetting entry = data ? data->GetEntry() : AnimationSetting();
        if (!a.Change([&](AnimationRecord& r) {
                r.timing.push_back(entry);
                return true;
            }))
            ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
    }
    PMString* CreateName() override { return new PMString("Timing", PMString::kDontTranslateDuringCall); }
};

class ItemSearchUtils : public CPMUnknown<IItemSearchUtils>
{
public:
    explicit ItemSearchUtils(IPMUnknown* boss) : CPMUnknown<IItemSearchUtils>(boss) {}
    UIDRef FindItem(const IPMUnknown* start, PMIID iid) const override
    {
        InterfacePtr<IHierarchy> node(start, PMIID(IID_IHIERARCHY));
        if (!node)
            return UIDRef::gNull;
        // One budget is shared, by reference, across the whole search, so it limits the total
        // nodes visited and not the nodes per level.
        int32 budget = kMaxEntries;
        return Find(node, iid, 0, budget);
    }

private:
    static UIDRef Find(IHierarchy* node, PMIID iid, int32 depth, int32& budget)
    {
        // Stops at 100000 visited nodes or deeper than 1000 levels, so a very large or cyclic
        // hierarchy ends with no result.
        if (--budget < 0 || depth > 1000)
            return UIDRef::gNull;
        // Depth first and in child order, the node itself is tested before its children, so the
        // first match in pre-order wins.
        if (InterfacePtr<IPMUnknown>(node, iid))
            return ::GetUIDRef(node);
        for (int32 i = 0; i < node->GetChildCount(); ++i) {
            InterfacePtr<IHierarchy> child(node->QueryChild(i));
            if (!child)
                continue;
            const UIDRef found = Find(child, iid, depth + 1, budget);
            // A UIDRef with a database is a hit; gNull has none, so the search goes on with the
            // next child.
            if (found.GetDataBase())
                return found;
        }
        return UIDRef::gNull;
    }
};

class MediaData : public CPMUnknown<IMediaData>
{
public:
    explicit MediaData(IPMUnknown* boss) : CPMUnknown<IMediaData>(boss) {}
    int32 GetKind() const override { return fKind; }
    PMString GetFilePath() const override { return fPath; }
    // A file path is only reported as linked with kind 2.
    bool16 IsLinked() const override { return fKind == 2 && !fPath.IsEmpty(); }
    // Only counts the calls; the count is not part of ReadWrite, so it starts at 0 for each
    // object.
    void Close() override { ++fCloses; }
    int32 CountCloses() const override { return fCloses; }
    void Set(int32 kind, const PMString& path) override
    {
        PreDirty();
        fKind = kind;
        fPath = path;
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt32(fKind);
        fPath.ReadWrite(s);
    }

private:
    int32 fKind = 0;
    PMString fPath;
    int32 fCloses = 0;
};

class MediaEntries : public CPMUnknown<IMediaEntries>
{
public:
    explicit MediaEntries(IPMUnknown* boss) : CPMUnknown<IMediaEntries>(boss) {}
    int32 Count() const override { return fEntries.Length(); }
    int32 GetEntry(int32 index) const override
    {
        return index >= 0 && index < Count() ? fEntries[static_cast<size_t>(index)] : 0;
    }
    ErrorCode RemoveEntries(const K2Vector<int32>& indexes, int32 count, int32) override
    {
        // Every check runs before anything is erased: the count must match, indexes may not repeat
        // and each must be in range, so a failure leaves the list unchanged.
        if (count != indexes.Length())
            return kGraphicAttrError;
        K2Vector<int32> sorted = indexes;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return kGraphicAttrError;
        for (int32 i : sorted)
            if (i < 0 || i >= Count())
                return kGraphicAttrError;
        PreDirty();
        // Erasing from the highest index down keeps the lower indexes valid; indexes {1, 3} on [a,
        // b, c, d] leave [a, c].
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
            fEntries.erase(fEntries.begin() + *it);
        return kSuccess;
    }
    ErrorCode AddEntry(int32 value, int32) override
    {
        PreDirty();
        fEntries.push_back(value);
        return kSuccess;
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        int32 n = Count();
        s->XferInt32(n);
        if (s->IsReading()) {
            fEntries.clear();
            // The same read limits as XferSettings apply.
            for (int32 k = 0; k < n && k < kMaxEntries && s->GetStreamState() == IPMStream::kGood; ++k) {
                int32 v = 0;
                s->XferInt32(v);
                fEntries.push_back(v);
            }
        } else {
            for (int32& v : fEntries)
                s->XferInt32(v);
        }
    }

private:
    K2Vector<int32> fEntries;
};

/// The type of each media setting key.
GraphicValueType MediaKeyType(int32 key)
{
    // Gives the only value type each key accepts; SetValue and ReadWrite both drop values of any
    // other type.
    switch (key) {
    case IMediaSettings::kPosterKind:
    case IMediaSettings::kVolume:
        return GraphicValueType::kInt32;
    case IMediaSettings::kPlayOnLoad:
    case IMediaSettings::kLoop:
    case IMediaSettings::kShowControls:
    case IMediaSettings::kStopOnTurn:
    case IMediaSettings::kControllerOnHover:
        return GraphicValueType::kBool;
    default:
        return GraphicValueType::kRealList; // no such key (the description is a string)
    }
}

class MediaSettings : public CPMUnknown<IMediaSettings>
{
public:
    explicit MediaSettings(IPMUnknown* boss) : CPMUnknown<IMediaSettings>(boss) {}
    PMString GetString(int32 key) const override { return key == kDescription ? fDescription : PMString(); }
    int32 GetInt32(int32 key) const override
    {
        auto it = fValues.find(key);
        // A key that is missing or holds a value of another type reads as 0.
        return it != fValues.end() && it->second.type == GraphicValueType::kInt32 ? it->second.i1 : 0;
    }
    bool16 GetBool(int32 key) const override
    {
        auto it = fValues.find(key);
        return it != fValues.end() && it->second.type == GraphicValueType::kBool ? it->second.b : bool16(kFalse);
    }
    bool16 SetValue(int32 key, const GraphicValue& v) override
    {
        if (MediaKeyType(key) != v.type)
            return kFalse;
        PreDirty();
        fValues[key] = v;
        return kTrue;
    }
    bool16 SetString(int32 key, const PMString& s) override
    {
        if (key != kDescription)
            return kFalse;
        PreDirty();
        fDescription = s;
        return kTrue;
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fDescription.ReadWrite(s);
        int32 n = static_cast<int32>(fValues.size());
        s->XferInt32(n);
        if (s->IsReading()) {
            fValues.clear();
            // At most 64 values are read, and each one passes the same type check as SetValue, so
            // a stream cannot store a mistyped value.
            for (int32 k = 0; k < n && k < 64 && s->GetStreamState() == IPMStream::kGood; ++k) {
                int32 key = 0;
                GraphicValue v;
                s->XferInt32(key);
                v.ReadWrite(s);
                if (MediaKeyType(key) == v.type)
                    fValues[key] = v;
            }
            return;
        }
        // A std::map writes its values in ascending key order.
        for (auto& kv : fValues) {
            int32 key = kv.first;
            s->XferInt32(key);
            kv.second.ReadWrite(s);
        }
    }

private:
    PMString fDescription;
    std::map<int32, GraphicValue> fValues;
};

class MediaSettingsData : public CPMUnknown<IMediaSettingsData>
{
public:
    explicit MediaSettingsData(IPMUnknown* boss) : CPMUnknown<IMediaSettingsData>(boss) {}
    // Values are appended, not merged, so a key set twice is applied twice, and the last value
    // wins on the item.
    void SetString(int32 key, const PMString& s) override { fStrings.push_back({key, s}); }
    void SetInt32(int32 key, int32 v) override { fValues.push_back({key, GraphicValue::Int32(v)}); }
    void SetBool(int32 key, bool16 v) override { fValues.push_back({key, GraphicValue::Bool(v)}); }
    const std::vector<std::pair<int32, PMString>>& GetStrings() const override { return fStrings; }
    const std::vector<std::pair<int32, GraphicValue>>& GetValues() const override { return fValues; }

private:
    std::vector<std::pair<int32, PMString>> fStrings;
    std::vector<std::pair<int32, GraphicValue>> fValues;
};

/// Sets the data's media settings on every item of the item list (each a media item).
class SetMediaSettingsCmd : public Command
{
public:
    explicit SetMediaSettingsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IMediaSettingsData> data(this, PMIID(IID_IMEDIASETTINGSDATA));
        // Returns early with the error set; items handled before a failure keep the settings
        // already applied to them.
        if (!data || fItemList.IsEmpty())
            return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IMediaSettings> settings(fItemList.GetRef(i), PMIID(IID_IMEDIASETTINGS));
            if (!settings)
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            // Strings are applied before the other values, and any setting the item refuses stops
            // the command.
            for (const auto& s : data->GetStrings())
                if (!settings->SetString(s.first, s.second))
                    return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
            for (const auto& v : data->GetValues())
                if (!settings->SetValue(v.first, v.second))
                    return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        }
    }
    PMString* CreateName() override { return new PMString("Media Settings", PMString::kDontTranslateDuringCall); }
};

class MediaUtils : public CPMUnknown<IMediaUtils>
{
public:
    explicit MediaUtils(IPMUnknown* boss) : CPMUnknown<IMediaUtils>(boss) {}
    UID GetMediaItem(const UIDRef& item) const override
    {
        // The item itself is checked first, then its direct children in order; grandchildren are
        // not searched.
        if (InterfacePtr<IMediaData>(item, PMIID(IID_IMEDIADATA)))
            return item.GetUID();
        InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
        for (int32 i = 0; node && i < node->GetChildCount(); ++i)
            if (InterfacePtr<IMediaData>(item.GetDataBase(), node->GetChildUID(i), PMIID(IID_IMEDIADATA)))
                return node->GetChildUID(i);
        return kInvalidUID;
    }
    ErrorCode PlaceFile(const UIDRef& mediaItem, int32 kind, const IDFile& file, int32) const override
    {
        InterfacePtr<IMediaData> media(mediaItem, PMIID(IID_IMEDIADATA));
        const PMString path = FileUtils::SysFileToPMString(file);
        // Only kind 3 with a non-empty path is accepted, and it is stored as kind 3.
        if (!media || kind != 3 || path.IsEmpty())
            return kGraphicAttrError;
        media->Set(3, path);
        return kSuccess;
    }
    ErrorCode ApplyLink(const UIDRef& mediaItem) const override
    {
        InterfacePtr<IMediaData> media(mediaItem, PMIID(IID_IMEDIADATA));
        if (!media)
            return kGraphicAttrError;
        // Keeps the stored path and switches the kind to 2, which IsLinked requires.
        media->Set(2, media->GetFilePath());
        return kSuccess;
    }
    ErrorCode SetKind(const UIDRef& mediaItem, int32 kind) const override
    {
        InterfacePtr<IMediaData> media(mediaItem, PMIID(IID_IMEDIADATA));
        if (!media)
            return kGraphicAttrError;
        // Changing the kind this way also clears the path, so IsLinked turns false.
        media->Set(kind, PMString());
        return kSuccess;
    }
};

class Marker : public CPMUnknown<IPMUnknown>
{
public:
    explicit Marker(IPMUnknown* boss) : CPMUnknown<IPMUnknown>(boss) {}
};

// Implementations are registered first, and only then do the class definitions and added
// interfaces refer to their IDs.
void AtHostStart()
{
    using namespace HostFactories;
    RegisterPersistent<AnimationData>(kAnimationDataImpl);
    Register<AnimationUtils>(kAnimationUtilsImpl);
    Register<AnimationTimingUtils>(kAnimationTimingUtilsImpl);
    Register<AnimationTimingData>(kAnimationTimingDataImpl);
    Register<AddAnimationTimingCmd>(kAddAnimationTimingCmdImpl);
    Register<ItemSearchUtils>(kItemSearchUtilsImpl);
    RegisterPersistent<MediaData>(kMediaDataImpl);
    RegisterPersistent<MediaEntries>(kMediaEntriesImpl);
    RegisterPersistent<MediaSettings>(kMediaSettingsImpl);
    Register<MediaSettingsData>(kMediaSettingsDataImpl);
    Register<SetMediaSettingsCmd>(kSetMediaSettingsCmdImpl);
    Register<MediaUtils>(kMediaUtilsImpl);
    Register<Marker>(kMarkerImpl);
    DefineClass(kAddAnimationTimingCmdBoss, "kAddAnimationTimingCmdBoss",
                {{IID_ICOMMAND, kAddAnimationTimingCmdImpl}, {IID_IANIMATIONTIMINGDATA, kAnimationTimingDataImpl}});
    DefineClass(kSetMediaSettingsCmdBoss, "kSetMediaSettingsCmdBoss",
                {{IID_ICOMMAND, kSetMediaSettingsCmdImpl}, {IID_IMEDIASETTINGSDATA, kMediaSettingsDataImpl}});
    DefineClass(kMediaItemBoss, "kMediaItemBoss",
                {{IID_IHIERARCHY, kHierarchyImpl},
                 {IID_IGEOMETRY, kGeometryImpl},
                 {IID_IMEDIADATA, kMediaDataImpl},
                 {IID_IMEDIAENTRIES, kMediaEntriesImpl},
                 {IID_IMEDIASETTINGS, kMediaSettingsImpl},
                 {IID_ILAYOUTITEMMARK, kMarkerImpl}});
    ObjectModel& om = ObjectModel::Instance();
    auto add = [&om](uint32 cls, uint32 iid, uint32 impl) {
        om.AddInterfaceToClass(ClassID(cls), PMIID(iid), ImplementationID(impl));
    };
    // Spline items gain animation data and the animation target mark; the four item classes below
    // gain the layout item mark.
    add(kSplineItemBoss, IID_IANIMATIONDATA, kAnimationDataImpl);
    add(kSplineItemBoss, IID_IANIMATIONTARGET, kMarkerImpl);
    for (uint32 cls : {uint32(kSplineItemBoss), uint32(kGroupItemBoss), uint32(kImageItemBoss),
                       uint32(kMultiColumnItemBoss)})
        add(cls, IID_ILAYOUTITEMMARK, kMarkerImpl);
    add(kUtilsBoss, IID_IANIMATIONUTILS, kAnimationUtilsImpl);
    add(kUtilsBoss, IID_IANIMATIONTIMINGUTILS, kAnimationTimingUtilsImpl);
    add(kUtilsBoss, IID_IITEMSEARCHUTILS, kItemSearchUtilsImpl);
    add(kUtilsBoss, IID_IMEDIAUTILS, kMediaUtilsImpl);
}

// The initializer runs during static initialization, and it hands AtHostStart to HostStartHooks to
// be called at host start.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
