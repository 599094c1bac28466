#pragma once
#include "IPMStream.h"
#include "K2Vector.h"
#include "UID.h"

/// Reads or writes a list of UIDs as its count and the IDs; reading stops where the stream goes bad.
inline void XferUIDList(IPMStream* s, K2Vector<UID>& uids)
{
    int32 n = uids.Length();
    s->XferInt32(n);
    if (s->IsReading()) {
        uids.clear();
        for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
            uint32 id = 0;
            s->XferID(id);
            uids.push_back(UID(id));
        }
    } else {
        for (UID uid : uids) {
            uint32 id = uid.Get();
            s->XferID(id);
        }
    }
}

/// The UIDs that a persistent implementation keeps in order (a document's spreads and articles, a spread's
/// pages, an article's members), each at most once, saved as a count and the IDs. A change marks the
/// implementation that holds the list changed (its PreDirty) before the list changes.
class PersistentUIDList
{
public:
    int32 Length() const { return fUIDs.Length(); }
    /// The UID at an index (kInvalidUID out of range).
    UID At(int32 index) const
    {
        return index >= 0 && index < fUIDs.Length() ? fUIDs[static_cast<size_t>(index)] : kInvalidUID;
    }
    /// The index of a UID (-1 when it is not listed).
    int32 Location(UID uid) const { return fUIDs.Location(uid); }
    const K2Vector<UID>& UIDs() const { return fUIDs; }

    /// Lists a valid UID that is not listed yet at the end.
    template <class Holder>
    void Append(Holder& holder, UID uid)
    {
        if (!uid.IsValid() || Location(uid) >= 0)
            return;
        holder.PreDirty();
        fUIDs.push_back(uid);
    }
    /// Takes a listed UID out.
    template <class Holder>
    void Remove(Holder& holder, UID uid)
    {
        const int32 at = Location(uid);
        if (at < 0)
            return;
        holder.PreDirty();
        fUIDs.erase(fUIDs.begin() + at);
    }

    /// Reads or writes the list (XferUIDList).
    void ReadWrite(IPMStream* s) { XferUIDList(s, fUIDs); }

private:
    K2Vector<UID> fUIDs;
};
