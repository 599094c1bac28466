#pragma once
#include "IDs.h"
#include "IXferBytes.h"

#include <cstddef>
#include <iterator>
#include <vector>

/// The written fields of an object's persistent implementations, in one block: per implementation its ID,
/// its length and its bytes, in the order they were added. An object has a handful of implementations, so
/// lookups scan the block.
class PUBLIC_DECL ImplementationBytes
{
public:
    /// One implementation's bytes; they live until the container changes.
    struct Item
    {
        ImplementationID id;
        const uint8* data = nullptr;
        size_t size = 0;
    };

    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = const Item*;
        using reference = Item;

        explicit Iterator(const uint8* at) : fAt(at) {}
        Item operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return fAt != other.fAt; }
        bool operator==(const Iterator& other) const { return fAt == other.fAt; }

    private:
        const uint8* fAt;
    };

    bool Has(ImplementationID id) const { return Locate(id) != kNone; }
    /// The bytes of an implementation; false when there are none.
    bool Find(ImplementationID id, Item& item) const;
    /// Replaces an implementation's bytes, or adds them after the others.
    void Set(ImplementationID id, const uint8* data, size_t size);
    void Set(ImplementationID id, const std::vector<uint8>& bytes) { Set(id, bytes.data(), bytes.size()); }
    /// Removes an implementation's bytes; false when there were none.
    bool Erase(ImplementationID id);
    size_t Count() const;
    bool Empty() const { return fBlock.empty(); }
    /// Removes every implementation; the storage stays.
    void Clear() { fBlock.clear(); }
    size_t Capacity() const { return fBlock.capacity(); }
    /// Gives the storage back.
    void Release() { std::vector<uint8>().swap(fBlock); }

    Iterator begin() const { return Iterator(fBlock.data()); }
    Iterator end() const { return Iterator(fBlock.data() + fBlock.size()); }

    /// A byte sink that a stream writes one new item through: Begin adds the item after the others, the
    /// stream's positions count from the item's first byte, and End sets its length. Reads fail.
    class PUBLIC_DECL ItemXferBytes final : public IXferBytes
    {
    public:
        explicit ItemXferBytes(ImplementationBytes& into) : fInto(into) {}
        void Begin(ImplementationID id);
        void End();

        uint32 Read(void* buffer, uint32 count) override;
        uint32 Write(void* buffer, uint32 count) override;
        uint64 Seek(int64 offset, int32 mode) override;
        void Flush() override {}
        int32 GetStreamState() override { return fState; }
        void SetEndOfStream() override;

    private:
        ImplementationBytes& fInto;
        size_t fStart = 0; // of the item's bytes
        size_t fPos = 0;   // from fStart
        int32 fState = kStreamStateGood;
    };

private:
    /// Per item: the ID and the length (4 bytes each, in the machine's order), then the bytes.
    static constexpr size_t kHeader = 8;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    /// The offset of an item's header, or kNone.
    size_t Locate(ImplementationID id) const;
    uint32 SizeAt(size_t at) const;

    std::vector<uint8> fBlock;
};
