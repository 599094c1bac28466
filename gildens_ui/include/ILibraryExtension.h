#pragma once
#include "AttributeDataEntry.h"
#include "GildensUIID.h"
#include "GlobalTime.h"
#include "IPMUnknown.h"
#include "K2Vector.h"

/// The package data of a library item (persistent, on library items and on the package-data command):
/// the attribute entries, the shortcut in its old keypad form (key and modifiers) and the time stamp.
/// Every operation that changes the data marks it changed first.
class ILibraryExtension : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYEXTENSION);

    /// Appends an entry (no duplicate check).
    virtual void AddEntry(const AttributeDataEntry& entry) = 0;
    /// Replaces the list by a copy.
    virtual void SetEntries(const K2Vector<AttributeDataEntry>& entries) = 0;
    virtual K2Vector<AttributeDataEntry> GetEntries() const = 0;
    /// The codes of the entries whose flag is not 0, in list order.
    virtual K2Vector<int32> GetEnabledCodes() const = 0;
    virtual int32 CountEntries() const = 0;
    virtual void ClearEntries() = 0;
    /// Stores the old-form shortcut: a platform keypad code and its modifiers.
    virtual void SetShortcut(int16 key, int16 modifiers) = 0;
    /// The old-form key; the modifiers go through the pointer when it is not null.
    virtual int16 GetShortcut(int16* modifiers) const = 0;
    virtual void SetTimeStamp(const GlobalTime& time) = 0;
    virtual GlobalTime GetTimeStamp() const = 0;
    /// Takes over another object's entries, shortcut and time stamp; nothing for null or this object.
    virtual void CopyFrom(const ILibraryExtension* other) = 0;
};
