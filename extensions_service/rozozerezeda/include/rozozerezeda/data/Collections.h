#pragma once
/// Collection interfaces, lists and list iterators. Elements handed out are borrowed; containers retain
/// what they store; iterators do not keep their collection alive.
#include <cstdint>
#include <initializer_list>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace data {

class IVCIterator : public IVCType
{
public:
    using IVCType::IVCType;
    virtual bool HasNext() const = 0;
    /// The next element (borrowed); at the end raises base::VCIllegalState.
    virtual IVCType* Next() = 0;
};

class IVCCollection : public util::IVCCloning
{
public:
    using util::IVCCloning::IVCCloning;
    IVCCollection* Copy() const override = 0;
    virtual int32_t Count() const = 0;
    /// An autoreleased iterator.
    virtual IVCIterator* NewIterator() const = 0;
    /// Copies every element pointer into the destination (Count() slots).
    virtual void GetAllObjects(IVCType** destination) const = 0;
    virtual bool Contains(const IVCType* object) const = 0;
    /// Every object that the collection's iterator yields is contained (true for an empty collection).
    virtual bool ContainsAll(const IVCCollection* collection) const = 0;
};

class IVCList : public IVCCollection
{
public:
    using IVCCollection::IVCCollection;
    IVCList* Copy() const override = 0;
    /// Another list of equal count whose elements are Equals pairwise.
    bool Equals(const IVCType* other) const override;
    /// A keyed hash of the count and the elements' hashes in order.
    uint32_t Hash() const override;
    /// "<%& %#p> { count = %u, values = (\n" then "\t%u : %@\n" per element, then ") }".
    void Describe(IVCStringAppender& appender) const override;

    IVCIterator* NewIterator() const override;
    void GetAllObjects(IVCType** destination) const override;
    bool Contains(const IVCType* object) const override;
    bool ContainsAll(const IVCCollection* collection) const override;

    /// Copies the element pointers of the range (checked) into the destination.
    virtual void GetObjects(IVCType** destination, int32_t start, int32_t count) const;
    /// The element at the index (borrowed); out of bounds raises base::VCOutOfRange.
    virtual IVCType* ObjectAt(int32_t index) const = 0;
    /// The first index in the range whose element Equals the object, else -1.
    virtual int32_t IndexOf(const IVCType* object, int32_t start, int32_t count) const;

protected:
    /// The element array (Count() references).
    virtual IVCType* const* Elements() const = 0;
};

/// A list whose elements can change. The mutating operations answer the list itself.
class IVCMutableList : public IVCList
{
public:
    using IVCList::IVCList;
    /// Appends the objects in order, each retained; all checked before anything changes.
    virtual IVCMutableList* AddObjects(int32_t count, IVCType* const* objects) = 0;
    /// index may equal the count (append).
    virtual IVCMutableList* InsertAt(int32_t index, IVCType* object) = 0;
    virtual IVCMutableList* ReplaceAt(int32_t index, IVCType* object) = 0;
    virtual IVCMutableList* RemoveAt(int32_t index, int32_t count) = 0;
    /// A smaller count removes the tail; a larger one appends TheNil.
    virtual IVCMutableList* SetCount(int32_t count) = 0;
    /// Appends one object.
    IVCMutableList* Add(IVCType* object) { return AddObjects(1, &object); }
};

/// An immutable list with its element references inside the object.
class List final : public IVCList
{
public:
    /// Negative count "length < 0"; a null array with a non-zero count or a null element
    /// base::VCNullPtr. Every element is retained. Owned result.
    static List* Make(int32_t count, IVCType* const* objects);
    static List* Make(std::initializer_list<IVCType*> objects);
    ~List() override;
    List* Copy() const override { return Retain(const_cast<List*>(this)); }
    int32_t Count() const override { return count_; }
    IVCType* ObjectAt(int32_t index) const override;

protected:
    IVCType* const* Elements() const override;

private:
    explicit List(int32_t count) : count_(count) {}
    int32_t count_;
};

class MutableList final : public IVCMutableList
{
public:
    /// A negative hint raises "size < 0"; the list starts with no array whatever the hint.
    explicit MutableList(int32_t capacityHint = 0);
    ~MutableList() override;
    /// A data::List with the same elements.
    List* Copy() const override;
    int32_t Count() const override { return count_; }
    IVCType* ObjectAt(int32_t index) const override;
    int32_t Capacity() const noexcept { return capacity_; }

    MutableList* AddObjects(int32_t count, IVCType* const* objects) override;
    MutableList* InsertAt(int32_t index, IVCType* object) override;
    MutableList* ReplaceAt(int32_t index, IVCType* object) override;
    MutableList* RemoveAt(int32_t index, int32_t count) override;
    MutableList* SetCount(int32_t count) override;

protected:
    IVCType* const* Elements() const override { return elements_; }

private:
    IVCType** MakeGap(int32_t index, int32_t n);
    IVCType** elements_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

/// Walks a list from current_ to limit_ (the count when the iterator was made).
class ListIter final : public IVCIterator
{
public:
    explicit ListIter(const IVCList* list);
    bool HasNext() const override { return current_ != limit_; }
    /// At the end raises "current_ == limit_".
    IVCType* Next() override;

private:
    const IVCList* list_;
    int32_t current_;
    int32_t limit_;
    int32_t step_;
};

/// A map from keys to values; keys compare with Equals and Hash.
class IVCMap : public util::IVCCloning
{
public:
    using util::IVCCloning::IVCCloning;

    class Iterator : public IVCType
    {
    public:
        virtual bool HasNext() const = 0;
        /// The current key and value (borrowed), then moves on; at the end raises "Iterator at end".
        virtual void Next(IVCType** key, IVCType** value) = 0;
    };

    /// Another map of equal count whose Get of every key of this map Equals this map's value.
    bool Equals(const IVCType* other) const override;
    /// A keyed hash of the count and of every entry's key and value, in any order (MapHash).
    uint32_t Hash() const override;
    /// "<%& %#p> { count = %u, pairs = (\n" then "\t%@ = %@\n" per entry in iteration order, then ") }".
    void Describe(IVCStringAppender& appender) const override;

    IVCMap* Copy() const override = 0;
    virtual int32_t Count() const = 0;
    /// The value of the entry whose key Equals the given key, or null (borrowed).
    virtual IVCType* Get(const IVCType* key) const = 0;
    virtual bool ContainsValue(const IVCType* value) const = 0;
    /// An autoreleased entry iterator (iteration order: buckets by index, each chain from its head).
    virtual Iterator* NewEntryIterator() const = 0;
};

/// A map's hash is MapHash of its count and the sum of MapEntryHash over its entries, so that it does
/// not depend on the iteration order. A null value counts as hash 0.
uint64_t MapEntryHash(const IVCType* key, const IVCType* value);
uint32_t MapHash(int32_t count, uint64_t entrySum) noexcept;

/// A map whose entries can change. Keys that are util::IVCCloning are stored as their Copy; the
/// mutating operations answer the map itself; a null key raises base::VCNullPtr.
class IVCMutableMap : public IVCMap
{
public:
    using IVCMap::IVCMap;
    virtual IVCMutableMap* AddIfAbsent(IVCType* key, IVCType* value) = 0;
    virtual IVCMutableMap* ReplaceIfPresent(IVCType* key, IVCType* value) = 0;
    virtual IVCMutableMap* Put(IVCType* key, IVCType* value) = 0;
    virtual IVCMutableMap* Remove(const IVCType* key) = 0;
    virtual IVCMutableMap* Clear() = 0;
};

} // namespace data
} // namespace rozozerezeda
