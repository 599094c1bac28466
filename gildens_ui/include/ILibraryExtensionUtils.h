#pragma once
#include "AttributeDataEntry.h"
#include "GildensUIID.h"
#include "GlobalTime.h"
#include "K2Vector.h"
#include "UIDRef.h"
#include "VirtualKey.h"

/// Reading the keypad shortcut of a library item and replacing its package data (on the utilities boss).
/// Every change goes through the undoable package-data command.
class ILibraryExtensionUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYEXTENSIONUTILS);

    /// The host key of the item's shortcut (0 for none); the stored modifiers go through the pointer when
    /// the item has package data. A shortcut still in the old keypad form is converted and written back once.
    virtual int32 GetShortcutKey(const UIDRef& item, int16* modifiers) = 0;
    /// The VirtualKey of GetShortcutKey's result.
    virtual VirtualKey GetShortcutVirtualKey(const UIDRef& item, int16* modifiers) = 0;
    /// Replaces the item's whole package data with one command: the entries and, with withShortcut, the host
    /// key, its modifiers and the time stamp (null: now); without it the item ends with no shortcut and no
    /// time stamp. 1 when the command cannot be made, else the result of processing it.
    virtual ErrorCode SetPackageData(const UIDRef& item, const K2Vector<AttributeDataEntry>& entries,
                                     bool16 withShortcut, int32 hostKey, int16 modifiers, const GlobalTime* time) = 0;
};
