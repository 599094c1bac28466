#pragma once
#include "IPMStream.h"
#include "SharedChunks.h"
#include "UID.h"

#include <memory>

/// An ordered list of UIDs (a node's children, a document's stories) in shared copy-on-write chunks, so
/// that undo keeps the list by sharing it and a change copies one chunk, however long the list is.
class SharedUIDList
{
public:
    int32 Length() const { return static_cast<int32>(fItems.size()); }
    bool empty() const { return fItems.empty(); }
    UID operator[](size_t i) const { return fItems[i]; }
    /// The index of a UID (-1 when it is not in the list).
    int32 Location(UID uid) const
    {
        int32 at = 0, found = -1;
        fItems.ForEach(0, fItems.size(), [&](const UID& u) {
            if (found < 0 && u == uid)
                found = at;
            ++at;
        });
        return found;
    }
    void Insert(int32 index, UID uid) { fItems.insert(static_cast<size_t>(index), uid); }
    void PushBack(UID uid) { fItems.push_back(uid); }
    void Erase(int32 index) { fItems.erase(static_cast<size_t>(index), static_cast<size_t>(index) + 1); }
    void Clear() { fItems.clear(); }
    /// Calls f(UID) on every UID in order.
    template <class F>
    void ForEach(F f) const
    {
        fItems.ForEach(0, fItems.size(), [&](const UID& u) { f(u); });
    }
    /// Reads or writes the list as its count and the IDs; reading stops where the stream goes bad.
    void ReadWrite(IPMStream* s)
    {
        int32 n = Length();
        s->XferInt32(n);
        if (s->IsReading()) {
            Clear();
            for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
                uint32 id = 0;
                s->XferID(id);
                PushBack(UID(id));
            }
        } else {
            ForEach([s](UID uid) {
                uint32 id = uid.Get();
                s->XferID(id);
            });
        }
    }

private:
    ChunkedSeq<UID> fItems;
};
