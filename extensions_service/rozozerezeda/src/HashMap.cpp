/*
 * Implements a chained hash table and the Map and MutableMap types built on it. The buckets are a
 * power-of-two array of singly linked entries. Each entry holds a retained value, a key that is
 * copied when it supports cloning and retained otherwise, and the key's cached hash. Inserts go
 * through Find and then AddEntry, which refuses too many keys sharing one hash and doubles the
 * bucket array once the count reaches three quarters of it. Map is filled by its factories;
 * MutableMap forwards each change to its table and returns itself for chaining.
 */
#include "rozozerezeda/impl/HashMap.h"

#include <algorithm>
#include <cstdlib>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"

namespace rozozerezeda {
namespace impl {

namespace {
// Cloneable keys are stored as a copy; other keys are retained and shared with the caller.
IVCType* StoredKey(IVCType* key)
{
    if (auto* cloning = dynamic_cast<util::IVCCloning*>(key))
        return cloning->Copy();
    return Retain(key);
}

HashMap::Entry** NewBuckets(uint32_t count)
{
    auto** buckets = static_cast<HashMap::Entry**>(std::calloc(count, sizeof(HashMap::Entry*)));
    if (!buckets)
        base::RaiseOutOfMemory();
    return buckets;
}
} // namespace

// Sizes the table so the hint fits under the 0.75 load factor. Example, with kMaxBuckets above
// 256: hint 100 gives 133 wanted buckets, so count doubles from 8 to 256 and the table grows after
// 192 entries. Hint 0 keeps 8 buckets and a threshold of 6.
HashMap::HashMap(int32_t capacityHint)
{
    if (capacityHint < 0)
        base::RaiseIllegalArgument("size < 0");
    const int32_t hint = std::min(capacityHint, kMaxCapacityHint);
    const auto wanted = static_cast<int32_t>(hint / 0.75);
    uint32_t count = 8;
    while (static_cast<int64_t>(count) < wanted && count < static_cast<uint32_t>(kMaxBuckets))
        count *= 2;
    buckets_ = NewBuckets(count);
    mask_ = count - 1;
    threshold_ = static_cast<int32_t>(count * 0.75);
}

HashMap::~HashMap()
{
    Clear();
    std::free(buckets_);
}

// Mixes the hash before masking so that high bits also affect the low-order bucket index. The mask
// is a parameter so Rebuild can place entries by the new mask.
uint32_t HashMap::BucketIndex(uint32_t hash, uint32_t mask) noexcept
{
    uint32_t a = ~(hash * 511u);
    a ^= a >> 14;
    a *= 17u;
    a ^= a >> 10;
    return a & mask;
}

// Null keys are refused here for every operation that hashes a key.
uint32_t HashMap::KeyHash(const IVCType* key)
{
    if (!key)
        base::RaiseNullPtr();
    return key->Hash();
}

// The cached hash is compared first, so Equals runs only on likely matches.
HashMap::Entry* HashMap::Find(const IVCType* key, uint32_t hash) const
{
    for (Entry* e = buckets_[BucketIndex(hash, mask_)]; e; e = e->next)
        if (e->hash == hash && key->Equals(e->key))
            return e;
    return nullptr;
}

// The entry hashes are added together, so the result does not depend on the order in which entries
// are visited.
uint32_t HashMap::ContentHash() const
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i <= mask_; ++i)
        for (Entry* e = buckets_[i]; e; e = e->next)
            sum += data::MapEntryHash(e->key, e->value);
    return data::MapHash(count_, sum);
}

IVCType* HashMap::Get(const IVCType* key) const
{
    Entry* e = Find(key);
    return e ? e->value : nullptr;
}

// Scans every entry; a null value matches entries that hold null.
bool HashMap::ContainsValue(const IVCType* value) const
{
    for (uint32_t i = 0; i <= mask_; ++i)
        for (Entry* e = buckets_[i]; e; e = e->next)
            if (value ? value->Equals(e->value) : e->value == nullptr)
                return true;
    return false;
}

// The new value is retained before the old one is released, and storing the same pointer again
// changes nothing.
void HashMap::SetValue(Entry* entry, IVCType* value) noexcept
{
    if (entry->value == value)
        return;
    IVCType* old = entry->value;
    entry->value = Retain(value);
    Release(old);
}

// Counts entries with the same hash in the target bucket and raises HostileInput at kMaxSameHash
// before any allocation. Growth happens before the bucket index is recomputed, so the new entry
// goes into the resized array.
void HashMap::AddEntry(IVCType* key, IVCType* value, uint32_t hash)
{
    int32_t sameHash = 0;
    for (Entry* e = buckets_[BucketIndex(hash, mask_)]; e; e = e->next)
        if (e->hash == hash && ++sameHash >= kMaxSameHash)
            base::RaiseHostileInput("More than %d map keys with one hash", kMaxSameHash);
    if (count_ >= threshold_ && mask_ + 1 < static_cast<uint32_t>(kMaxBuckets))
        Rebuild((mask_ + 1) * 2);
    auto* entry = static_cast<Entry*>(std::malloc(sizeof(Entry)));
    if (!entry)
        base::RaiseOutOfMemory();
    // If storing the key throws, the half-built entry is freed and the table is left unchanged.
    try {
        entry->key = StoredKey(key);
    } catch (...) {
        std::free(entry);
        throw;
    }
    entry->value = Retain(value);
    entry->hash = hash;
    // New entries go to the head of their bucket.
    Entry*& head = buckets_[BucketIndex(hash, mask_)];
    entry->next = head;
    head = entry;
    ++count_;
}

// Relinks the existing entries by their cached hashes, without calling Hash again or allocating
// entries. Once kMaxBuckets is reached the threshold becomes INT32_MAX, so the table stops
// growing.
void HashMap::Rebuild(uint32_t newCount)
{
    Entry** fresh = NewBuckets(newCount);
    const uint32_t newMask = newCount - 1;
    for (uint32_t i = 0; i <= mask_; ++i) {
        Entry* e = buckets_[i];
        while (e) {
            Entry* next = e->next;
            Entry*& head = fresh[BucketIndex(e->hash, newMask)];
            e->next = head;
            head = e;
            e = next;
        }
    }
    std::free(buckets_);
    buckets_ = fresh;
    mask_ = newMask;
    threshold_ = newCount >= static_cast<uint32_t>(kMaxBuckets) ? INT32_MAX : static_cast<int32_t>(newCount * 0.75);
}

// An existing key keeps its value, and the new pair is dropped.
bool HashMap::AddIfAbsent(IVCType* key, IVCType* value)
{
    const uint32_t hash = KeyHash(key);
    if (Find(key, hash))
        return false;
    AddEntry(key, value, hash);
    return true;
}

void HashMap::Put(IVCType* key, IVCType* value)
{
    const uint32_t hash = KeyHash(key);
    if (Entry* e = Find(key, hash))
        SetValue(e, value);
    else
        AddEntry(key, value, hash);
}

bool HashMap::ReplaceIfPresent(const IVCType* key, IVCType* value)
{
    Entry* e = Find(key);
    if (!e)
        return false;
    SetValue(e, value);
    return true;
}

// Walks the chain through the link pointers, so the matching entry can be unlinked without
// tracking its predecessor; its key and value are released and the entry is freed.
bool HashMap::Remove(const IVCType* key)
{
    const uint32_t hash = KeyHash(key);
    for (Entry** link = &buckets_[BucketIndex(hash, mask_)]; *link; link = &(*link)->next) {
        Entry* e = *link;
        if (e->hash == hash && key->Equals(e->key)) {
            *link = e->next;
            --count_;
            Release(e->key);
            Release(e->value);
            std::free(e);
            return true;
        }
    }
    return false;
}

// Leaves the bucket array allocated at its current size.
void HashMap::Clear() noexcept
{
    for (uint32_t i = 0; i <= mask_; ++i) {
        Entry* e = buckets_[i];
        buckets_[i] = nullptr;
        while (e) {
            Entry* next = e->next;
            Release(e->key);
            Release(e->value);
            std::free(e);
            e = next;
        }
    }
    count_ = 0;
}

// ---- EntryIter

HashMap::EntryIter::EntryIter(const HashMap* table) : table_(table), bucket_(-1), current_(nullptr) { Advance(); }

// From a current entry, moves along its chain, then scans forward to the next non-empty bucket.
// bucket_ starts at -1, so the first call finds the first entry.
void HashMap::EntryIter::Advance()
{
    if (current_)
        current_ = current_->next;
    while (!current_ && bucket_ < table_->BucketCount() - 1)
        current_ = table_->buckets_[++bucket_];
}

// Hands out the stored key and value pointers without retaining them, and raises once every entry
// has been returned.
void HashMap::EntryIter::Next(IVCType** key, IVCType** value)
{
    if (!current_)
        base::RaiseIllegalState("Iterator at end");
    if (key)
        *key = current_->key;
    if (value)
        *value = current_->value;
    Advance();
}

namespace {
// Two maps are equal when the other is a map with the same count in which each of our keys maps to
// an equal value; a null value matches only when the other map returns null for that key.
bool TableEquals(const HashMap& table, const data::IVCMap* self, const IVCType* other)
{
    if (other == self)
        return true;
    const auto* map = dynamic_cast<const data::IVCMap*>(other);
    if (!map || map->Count() != table.Count())
        return false;
    for (int32_t i = 0; i < table.BucketCount(); ++i) {
        for (HashMap::Entry* e = table.Bucket(i); e; e = e->next) {
            IVCType* theirs = map->Get(e->key);
            if (e->value ? !e->value->Equals(theirs) : theirs != nullptr)
                return false;
        }
    }
    return true;
}

void TableDescribe(const HashMap& table, const data::IVCMap* self, data::IVCStringAppender& appender)
{
    AppendFormat(appender, "<%& %#p>", self, self);
    AppendFormat(appender, " { count = %u, pairs = (\n", table.Count());
    for (int32_t i = 0; i < table.BucketCount(); ++i)
        for (HashMap::Entry* e = table.Bucket(i); e; e = e->next)
            AppendFormat(appender, "\t%@ = %@\n", e->key, e->value);
    appender.AppendLatin1(") }", 3);
}
} // namespace

} // namespace impl

namespace data {

// Validates every pair before building anything; when keys repeat, the first pair wins.
Map* Map::Make(IVCType* const* keys, IVCType* const* values, int32_t count)
{
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    if ((!keys || !values) && count)
        base::RaiseNullPtr();
    for (int32_t i = 0; i < count; ++i)
        if (!keys[i] || !values[i])
            base::RaiseNullPtr();
    Ref<Map> map(new Map(count));
    for (int32_t i = 0; i < count; ++i)
        map->table_.AddIfAbsent(keys[i], values[i]);
    return map.Detach();
}

// Pairs are read two at a time. The first null key or value ends the map, and an odd trailing
// element is ignored.
Map* Map::MakeFromPairs(std::initializer_list<IVCType*> keysAndValues)
{
    Ref<Map> map(new Map(static_cast<int32_t>(keysAndValues.size() / 2)));
    const IVCType* const* p = keysAndValues.begin();
    for (std::size_t i = 0; i + 1 < keysAndValues.size(); i += 2) {
        if (!p[i] || !p[i + 1])
            break;
        map->table_.AddIfAbsent(const_cast<IVCType*>(p[i]), const_cast<IVCType*>(p[i + 1]));
    }
    return map.Detach();
}

Map* TheEmptyMap()
{
    static StaticObject<Map> empty(0);
    return empty.Get();
}

bool Map::Equals(const IVCType* other) const { return impl::TableEquals(table_, this, other); }
void Map::Describe(IVCStringAppender& appender) const { impl::TableDescribe(table_, this, appender); }
IVCMap::Iterator* Map::NewEntryIterator() const { return AutoRelease(new impl::HashMap::EntryIter(&table_)); }

// Makes an immutable snapshot. The keys pass through StoredKey again, so cloneable keys are copied
// once more.
Map* MutableMap::Copy() const
{
    Ref<Map> map(new Map(table_.Count()));
    for (int32_t i = 0; i < table_.BucketCount(); ++i)
        for (impl::HashMap::Entry* e = table_.Bucket(i); e; e = e->next)
            map->table_.AddIfAbsent(e->key, e->value);
    return map.Detach();
}

bool MutableMap::Equals(const IVCType* other) const { return impl::TableEquals(table_, this, other); }
void MutableMap::Describe(IVCStringAppender& appender) const { impl::TableDescribe(table_, this, appender); }
IVCMap::Iterator* MutableMap::NewEntryIterator() const { return AutoRelease(new impl::HashMap::EntryIter(&table_)); }

MutableMap* MutableMap::AddIfAbsent(IVCType* key, IVCType* value)
{
    table_.AddIfAbsent(key, value);
    return this;
}

MutableMap* MutableMap::ReplaceIfPresent(IVCType* key, IVCType* value)
{
    table_.ReplaceIfPresent(key, value);
    return this;
}

MutableMap* MutableMap::Put(IVCType* key, IVCType* value)
{
    table_.Put(key, value);
    return this;
}

MutableMap* MutableMap::Remove(const IVCType* key)
{
    table_.Remove(key);
    return this;
}

MutableMap* MutableMap::Clear()
{
    table_.Clear();
    return this;
}

} // namespace data
} // namespace rozozerezeda
