#pragma once
#include "GraphicValue.h"
#include "GraphicIDs.h"
#include "IDFile.h"
#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"

#include <vector>

// Interactive animation and media of page items, as typed records: the host keeps, saves, copies and
// undoes them; nothing here plays an animation or renders media.

/// One animation setting, timing entry or list entry: a key and a value.
struct AnimationSetting
{
    int32 key = 0;
    GraphicValue value;
    bool operator==(const AnimationSetting& o) const { return key == o.key && value == o.value; }
};

/// Everything an item's animation holds.
struct AnimationRecord
{
    bool16 animated = kFalse;
    std::vector<AnimationSetting> settings;
    bool16 extended = kFalse;
    /// Single settings: 0 to 2 belong to the extended data, 3 to 7 are the further ones.
    GraphicValue singles[8];
    std::vector<AnimationSetting> lists[4];
    bool16 hasKeyed = kFalse;
    std::vector<AnimationSetting> keyed;
    std::vector<AnimationSetting> timing;
};

/// The animation of a frame (on frames).
class IAnimationData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IANIMATIONDATA);
    virtual const AnimationRecord& Get() const = 0;
    /// Host use.
    virtual void Set(const AnimationRecord& record) = 0;
};

/// Animation of page items (on the utilities boss). The setters change an item directly (run them
/// inside a command to make them undoable) and answer false for an item without animation data or a
/// setting out of range.
class IAnimationUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IANIMATIONUTILS);
    virtual bool16 IsAnimated(const UIDRef& item) const = 0;
    virtual std::vector<AnimationSetting> GetSettings(const UIDRef& item) const = 0;
    /// Gives the item the settings and makes it animated; kGraphicAttrError without animation data.
    virtual ErrorCode ApplySettings(const UIDRef& item, const std::vector<AnimationSetting>& settings) const = 0;
    virtual bool16 HasExtendedData(const UIDRef& item) const = 0;
    /// Single setting 0 to 7 (0 to 2 extended, 3 to 7 further).
    virtual GraphicValue GetSingle(const UIDRef& item, int32 which) const = 0;
    virtual bool16 SetSingle(const UIDRef& item, int32 which, const GraphicValue& value) const = 0;
    /// Indexed list 0 to 3.
    virtual int32 CountListEntries(const UIDRef& item, int32 list) const = 0;
    virtual bool16 GetListEntry(const UIDRef& item, int32 list, int32 index, AnimationSetting* entry) const = 0;
    /// Sets the entry of a key (replacing the one of the same key, else appending).
    virtual bool16 SetListEntry(const UIDRef& item, int32 list, const AnimationSetting& entry) const = 0;
    /// The keyed settings; false when the item has none.
    virtual bool16 GetKeyedSettings(const UIDRef& item, std::vector<AnimationSetting>& out) const = 0;
    virtual bool16 SetKeyedSettings(const UIDRef& item, const std::vector<AnimationSetting>& settings) const = 0;
};

/// The timing of animated items (on the utilities boss); entries are added with the command
/// kAddAnimationTimingCmdBoss.
class IAnimationTimingUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IANIMATIONTIMINGUTILS);
    virtual int32 CountTimingEntries(const UIDRef& item) const = 0;
    virtual AnimationSetting GetTimingEntry(const UIDRef& item, int32 index) const = 0;
};

/// Data of the command that appends a timing entry to an item.
class IAnimationTimingData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IANIMATIONTIMINGDATA);
    virtual void Set(const UIDRef& item, const AnimationSetting& entry) = 0;
    virtual UIDRef GetItem() const = 0;
    virtual AnimationSetting GetEntry() const = 0;
};

/// Finding items below an item (on the utilities boss).
class IItemSearchUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IITEMSEARCHUTILS);
    /// The first item, the start itself first and then its descendants depth first, that has the
    /// interface; the start is any interface of a page item. gNull when none has.
    virtual UIDRef FindItem(const IPMUnknown* start, PMIID iid) const = 0;
};

/// The media of a media item: its kind (0 none, 1 a placeholder, 2 a link to a resource, 3 a file; other
/// kinds are kept as they are given, saved and copied) and its file.
class IMediaData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMEDIADATA);
    virtual int32 GetKind() const = 0;
    virtual PMString GetFilePath() const = 0;
    /// True when a linked resource (kind 2) names something.
    virtual bool16 IsLinked() const = 0;
    /// Ends the use of the media (counted; the host opens nothing).
    virtual void Close() = 0;
    virtual int32 CountCloses() const = 0;
    /// Host use.
    virtual void Set(int32 kind, const PMString& path) = 0;
};

/// The numbered entries of a media item (its navigation points): int32 values in order.
class IMediaEntries : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMEDIAENTRIES);
    virtual int32 Count() const = 0;
    virtual int32 GetEntry(int32 index) const = 0;
    /// Removes the entries of the indexes (count of them, all valid); kGraphicAttrError otherwise.
    virtual ErrorCode RemoveEntries(const K2Vector<int32>& indexes, int32 count, int32 how) = 0;
    virtual ErrorCode AddEntry(int32 value, int32 how) = 0;
};

/// The keyed settings of a media item; set through the command kSetMediaSettingsCmdBoss.
class IMediaSettings : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMEDIASETTINGS);
    enum : int32 {
        kDescription = 0x14008, // string
        kPosterKind = 0x1400A, kVolume = 0x1400B, // int32
        kPlayOnLoad = 0x14004, kLoop = 0x14006, kShowControls = 0x1400C, kStopOnTurn = 0x1400E,
        kControllerOnHover = 0x1400D, // bool16
    };
    virtual PMString GetString(int32 key) const = 0;
    virtual int32 GetInt32(int32 key) const = 0;
    virtual bool16 GetBool(int32 key) const = 0;
    /// Host use: false for a key of another type.
    virtual bool16 SetValue(int32 key, const GraphicValue& v) = 0;
    virtual bool16 SetString(int32 key, const PMString& s) = 0;
};

/// Data of the command that sets media settings on the items of its item list.
class IMediaSettingsData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMEDIASETTINGSDATA);
    virtual void SetString(int32 key, const PMString& s) = 0;
    virtual void SetInt32(int32 key, int32 v) = 0;
    virtual void SetBool(int32 key, bool16 v) = 0;
    /// The values set, in the order they were set (strings first).
    virtual const std::vector<std::pair<int32, PMString>>& GetStrings() const = 0;
    virtual const std::vector<std::pair<int32, GraphicValue>>& GetValues() const = 0;
};

/// Media of page items (on the utilities boss).
class IMediaUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMEDIAUTILS);
    /// The media item of a page item: the item when it is one, else its first content item that is one;
    /// kInvalidUID when none.
    virtual UID GetMediaItem(const UIDRef& item) const = 0;
    /// Places a file into a media item (kind 3); the file need not exist here. Changes it directly.
    virtual ErrorCode PlaceFile(const UIDRef& mediaItem, int32 kind, const IDFile& file, int32 options) const = 0;
    /// Makes a media item a link to a resource (kind 2), keeping what it names.
    virtual ErrorCode ApplyLink(const UIDRef& mediaItem) const = 0;
    /// Sets a media item to a kind, any kind, without a file.
    virtual ErrorCode SetKind(const UIDRef& mediaItem, int32 kind) const = 0;
};
