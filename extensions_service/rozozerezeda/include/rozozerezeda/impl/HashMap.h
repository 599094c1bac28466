#pragma once
/// The hash table behind data::Map and data::MutableMap.
#include <cstdint>

#include "rozozerezeda/data/Collections.h"

namespace rozozerezeda {
namespace impl {

class HashMap
{
public:
    struct Entry
    {
        Entry* next;
        IVCType* key;   // a reference (a Copy for cloning keys)
        IVCType* value; // a reference, may be null
        uint32_t hash;  // the key's Hash, kept so that lookups and rebuilds do not ask again
    };

    /// Capacity hints above this are clamped, so that an announced size never drives the allocation.
    static constexpr int32_t kMaxCapacityHint = 4096;
    static constexpr int32_t kMaxBuckets = 1 << 30;
    /// Keys that differ but share one hash, at most. Number equality compares as doubles when either side
    /// is one, so every integer beyond 2^53 hashes as the double it rounds to, and lists of such integers
    /// share one hash by the million. No order can stand in for the chain walk (a double equals a whole
    /// run of integers that differ from each other), so the table bounds the walk instead: adding one
    /// key more raises base::VCHostileInput. A lookup compares at most this many keys.
    static constexpr int32_t kMaxSameHash = 32;

    /// A negative hint raises "size < 0". Buckets start at 8 and double while below (int)(hint / 0.75).
    explicit HashMap(int32_t capacityHint);
    ~HashMap();
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    int32_t Count() const noexcept { return count_; }
    int32_t BucketCount() const noexcept { return static_cast<int32_t>(mask_ + 1); }
    int32_t Threshold() const noexcept { return threshold_; }
    Entry* Bucket(int32_t index) const noexcept { return buckets_[index]; }

    Entry* Find(const IVCType* key) const { return Find(key, KeyHash(key)); }
    Entry* Find(const IVCType* key, uint32_t hash) const;
    IVCType* Get(const IVCType* key) const;
    bool ContainsValue(const IVCType* value) const;
    /// Adds when no equal key exists; answers whether it added. The adding operations raise
    /// base::VCHostileInput when kMaxSameHash keys with the new key's hash are held already.
    bool AddIfAbsent(IVCType* key, IVCType* value);
    void Put(IVCType* key, IVCType* value);
    bool ReplaceIfPresent(const IVCType* key, IVCType* value);
    bool Remove(const IVCType* key);
    /// Releases every key and value; the bucket count stays.
    void Clear() noexcept;

    /// MapHash of the entries (data::Map and data::MutableMap hash through it).
    uint32_t ContentHash() const;

    /// The bucket of a hash under the mask.
    static uint32_t BucketIndex(uint32_t hash, uint32_t mask) noexcept;

    /// Walks the entries in iteration order.
    class EntryIter final : public data::IVCMap::Iterator
    {
    public:
        explicit EntryIter(const HashMap* table);
        bool HasNext() const override { return current_ != nullptr; }
        void Next(IVCType** key, IVCType** value) override;

    private:
        void Advance();
        const HashMap* table_;
        int32_t bucket_;
        Entry* current_;
    };

private:
    static uint32_t KeyHash(const IVCType* key);
    void AddEntry(IVCType* key, IVCType* value, uint32_t hash);
    void Rebuild(uint32_t newCount);
    static void SetValue(Entry* entry, IVCType* value) noexcept;

    int32_t count_ = 0;
    Entry** buckets_ = nullptr;
    uint32_t mask_ = 0;
    int32_t threshold_ = 0;
};

} // namespace impl

namespace data {

class Map final : public IVCMap
{
public:
    /// Negative count "length < 0"; null arrays with a non-zero count, or a null key or value,
    /// base::VCNullPtr. Entries are added with AddIfAbsent in order. Owned result.
    static Map* Make(IVCType* const* keys, IVCType* const* values, int32_t count);
    /// Alternating keys and values, ending at the first null.
    static Map* MakeFromPairs(std::initializer_list<IVCType*> keysAndValues);
    Map* Copy() const override { return Retain(const_cast<Map*>(this)); }
    bool Equals(const IVCType* other) const override;
    uint32_t Hash() const override { return table_.ContentHash(); }
    void Describe(IVCStringAppender& appender) const override;
    int32_t Count() const override { return table_.Count(); }
    IVCType* Get(const IVCType* key) const override { return table_.Get(key); }
    bool ContainsValue(const IVCType* value) const override { return table_.ContainsValue(value); }
    Iterator* NewEntryIterator() const override;
    const impl::HashMap& Table() const noexcept { return table_; }

private:
    friend class MutableMap;
    friend class StaticObject<Map>;
    explicit Map(int32_t capacityHint) : table_(capacityHint) {}
    Map(StaticTag tag, int32_t capacityHint) : IVCMap(tag), table_(capacityHint) {}
    impl::HashMap table_;
};

/// The static empty map: shared, never changes, never counted.
Map* TheEmptyMap();

class MutableMap final : public IVCMutableMap
{
public:
    /// A negative hint raises "size < 0"; large hints are clamped to impl::HashMap::kMaxCapacityHint.
    explicit MutableMap(int32_t capacityHint = 0) : table_(capacityHint) {}
    /// A data::Map of the entries.
    Map* Copy() const override;
    bool Equals(const IVCType* other) const override;
    uint32_t Hash() const override { return table_.ContentHash(); }
    void Describe(IVCStringAppender& appender) const override;
    int32_t Count() const override { return table_.Count(); }
    IVCType* Get(const IVCType* key) const override { return table_.Get(key); }
    bool ContainsValue(const IVCType* value) const override { return table_.ContainsValue(value); }
    Iterator* NewEntryIterator() const override;

    MutableMap* AddIfAbsent(IVCType* key, IVCType* value) override;
    MutableMap* ReplaceIfPresent(IVCType* key, IVCType* value) override;
    MutableMap* Put(IVCType* key, IVCType* value) override;
    MutableMap* Remove(const IVCType* key) override;
    MutableMap* Clear() override;
    const impl::HashMap& Table() const noexcept { return table_; }

private:
    impl::HashMap table_;
};

} // namespace data
} // namespace rozozerezeda
