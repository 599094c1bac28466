/*
 * Holds a library item's package data: attribute entries (each a code with an enabled flag), a
 * shortcut key with modifiers, and a time stamp. Every setter calls PreDirty before changing a
 * field. ReadWrite writes the fields in the same order it reads them. GetEntries hands out a copy,
 * so the data changes only through the setters.
 */
#include "CPMUnknown.h"
#include "ILibraryExtension.h"
#include "IPMStream.h"
#include "ImplementationFactory.h"

/// The package data of a library item, saved with the library.
class LibraryExtension : public CPMUnknown<ILibraryExtension>
{
public:
    explicit LibraryExtension(IPMUnknown* boss) : CPMUnknown<ILibraryExtension>(boss) {}

    // Entries are appended as given; a code already present is added again, not merged.
    void AddEntry(const AttributeDataEntry& entry) override
    {
        PreDirty();
        fEntries.push_back(entry);
    }
    void SetEntries(const K2Vector<AttributeDataEntry>& entries) override
    {
        PreDirty();
        // Assigning the object's own vector to itself is skipped, though PreDirty has already run.
        if (&entries != &fEntries)
            fEntries = entries;
    }
    K2Vector<AttributeDataEntry> GetEntries() const override { return fEntries; }
    // Any nonzero flag counts as enabled and entry order is kept: entries (5,1), (7,0), (9,2) give
    // the codes 5 and 9.
    K2Vector<int32> GetEnabledCodes() const override
    {
        K2Vector<int32> codes;
        for (const AttributeDataEntry& e : fEntries)
            if (e.enabled != 0)
                codes.push_back(e.code);
        return codes;
    }
    int32 CountEntries() const override { return fEntries.Length(); }
    void ClearEntries() override
    {
        PreDirty();
        fEntries.clear();
    }
    void SetShortcut(int16 key, int16 modifiers) override
    {
        PreDirty();
        fKey = key;
        fModifiers = modifiers;
    }
    // The modifiers are written only when a place for them is given; the key is returned either
    // way.
    int16 GetShortcut(int16* modifiers) const override
    {
        if (modifiers)
            *modifiers = fModifiers;
        return fKey;
    }
    void SetTimeStamp(const GlobalTime& time) override
    {
        PreDirty();
        fTimeStamp = time;
    }
    GlobalTime GetTimeStamp() const override { return fTimeStamp; }
    // Every value is read from the other object before any setter runs; null or the object itself
    // leaves everything unchanged.
    void CopyFrom(const ILibraryExtension* other) override
    {
        if (!other || other == this)
            return;
        const K2Vector<AttributeDataEntry> entries = other->GetEntries();
        int16 modifiers = 0;
        const int16 key = other->GetShortcut(&modifiers);
        const GlobalTime time = other->GetTimeStamp();
        PreDirty();
        SetEntries(entries);
        SetShortcut(key, modifiers);
        SetTimeStamp(time);
    }

    /// The entry count, the entries (code, flag), the key, the modifiers and the time stamp. A record that
    /// ends early is refused whole: the object keeps what it held, and the entries read are bounded by the
    /// bytes present, never by the stored count.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        if (!s->IsReading()) {
            int32 n = fEntries.Length();
            s->XferInt32(n);
            for (AttributeDataEntry& e : fEntries) {
                s->XferInt32(e.code);
                s->XferInt16(e.enabled);
            }
            s->XferInt16(fKey);
            s->XferInt16(fModifiers);
            fTimeStamp.ReadWrite(s);
            return;
        }
        int32 n = 0;
        s->XferInt32(n);
        K2Vector<AttributeDataEntry> entries;
        // The stored count only bounds the loop: a negative count reads no entries, and a stream
        // that goes bad stops the loop early.
        for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
            AttributeDataEntry e;
            s->XferInt32(e.code);
            s->XferInt16(e.enabled);
            entries.push_back(e);
        }
        int16 key = 0, modifiers = 0;
        GlobalTime time;
        s->XferInt16(key);
        s->XferInt16(modifiers);
        time.ReadWrite(s);
        // Only here, after the whole record was read cleanly, are the fields replaced.
        if (s->GetStreamState() != IPMStream::kGood)
            return;
        fEntries.swap(entries);
        fKey = key;
        fModifiers = modifiers;
        fTimeStamp = time;
    }

private:
    K2Vector<AttributeDataEntry> fEntries;
    int16 fKey = 0;
    int16 fModifiers = 0;
    GlobalTime fTimeStamp;
};

CREATE_PERSIST_PMINTERFACE(LibraryExtension, kLibraryExtensionImpl);
