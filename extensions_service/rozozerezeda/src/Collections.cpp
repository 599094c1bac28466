/*
 * Implements the library's immutable and growable object lists, plus the default equality, hashing
 * and description that the list and map interfaces share. IVCList builds content comparison, a
 * tagged ContentHash, bulk copy and linear search on top of Count, ObjectAt and Elements. List
 * supplies those from retained pointers stored right after the object; MutableList keeps them in a
 * separate array grown by MakeGap. Each element is retained when stored and released when removed
 * or destroyed. The map defaults walk NewEntryIterator and reduce the entries to an order-free
 * sum, so equal maps hash alike whatever their iteration order.
 */
#include "rozozerezeda/data/Collections.h"

#include <cstdlib>
#include <cstring>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/data/Values.h"
#include "rozozerezeda/impl/ContentHash.h"

namespace rozozerezeda {
namespace data {

namespace {
// Domain tags fed first to the hasher, so list and map hashes start from different states.
constexpr uint64_t kListTag = 0x4c495354u; // "LIST"
constexpr uint64_t kMapTag = 0x4d415053u;  // "MAPS"

// Shared precondition for bulk adds. It raises on a negative count, on a null array with a nonzero
// count, and on any null element. A null array with count 0 passes.
void CheckObjects(int32_t count, IVCType* const* objects)
{
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    if (!objects && count)
        base::RaiseNullPtr();
    for (int32_t i = 0; i < count; ++i)
        if (!objects[i])
            base::RaiseNullPtr();
}
} // namespace

// ---- IVCList

bool IVCList::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    // Equality is order-sensitive and element-wise: [a, b] and [b, a] differ, and any non-list,
    // including a map, compares false.
    const auto* list = dynamic_cast<const IVCList*>(other);
    if (!list || list->Count() != Count())
        return false;
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
        if (!ObjectAt(i)->Equals(list->ObjectAt(i)))
            return false;
    return true;
}

uint32_t IVCList::Hash() const
{
    const int32_t n = Count();
    // Hashing the count first makes the result depend on both length and order. Element hashes
    // must agree with their Equals for equal lists to hash the same.
    impl::ContentHash h(kListTag);
    h.AddWord(static_cast<uint64_t>(n));
    IVCType* const* elements = Elements();
    for (int32_t i = 0; i < n; ++i)
        h.AddWord(elements[i]->Hash());
    return h.Finish();
}

void IVCList::Describe(IVCStringAppender& appender) const
{
    const int32_t n = Count();
    AppendFormat(appender, "<%& %#p>", this, this);
    AppendFormat(appender, " { count = %u, values = (\n", n);
    for (int32_t i = 0; i < n; ++i)
        AppendFormat(appender, "\t%u : %@\n", i, ObjectAt(i));
    appender.AppendLatin1(") }", 3);
}

IVCIterator* IVCList::NewIterator() const { return AutoRelease(new ListIter(this)); }

void IVCList::GetAllObjects(IVCType** destination) const { GetObjects(destination, 0, Count()); }

// Copies raw pointers only, without Retain, so the destination borrows elements that the list
// still owns.
void IVCList::GetObjects(IVCType** destination, int32_t start, int32_t count) const
{
    base::CheckRange(start, count, Count());
    if (!destination && count)
        base::RaiseNullPtr();
    if (count)
        std::memcpy(destination, Elements() + start, static_cast<std::size_t>(count) * sizeof(IVCType*));
}

// Linear scan of [start, start + count) that calls each element's Equals with object. It returns
// the first matching index, or -1.
int32_t IVCList::IndexOf(const IVCType* object, int32_t start, int32_t count) const
{
    base::CheckRange(start, count, Count());
    IVCType* const* elements = Elements();
    for (int32_t i = start; i < start + count; ++i)
        if (elements[i]->Equals(object))
            return i;
    return -1;
}

bool IVCList::Contains(const IVCType* object) const { return IndexOf(object, 0, Count()) != -1; }

bool IVCList::ContainsAll(const IVCCollection* collection) const
{
    base::CheckNotNull(collection);
    // A list argument is walked by index; any other collection goes through its iterator. Each
    // probe is a full Contains scan, so the cost is the product of both sizes.
    if (const auto* list = dynamic_cast<const IVCList*>(collection)) {
        for (int32_t i = 0, n = list->Count(); i < n; ++i)
            if (!Contains(list->ObjectAt(i)))
                return false;
        return true;
    }
    IVCIterator* it = collection->NewIterator();
    while (it->HasNext())
        if (!Contains(it->Next()))
            return false;
    return true;
}

// ---- List

List* List::Make(int32_t count, IVCType* const* objects)
{
    CheckObjects(count, objects);
    // Reserves count pointer slots right after the List object. Elements finds them at this +
    // sizeof(List), so the two must stay in step.
    auto* list = new (base::TrailingBytes{static_cast<std::size_t>(count) * sizeof(IVCType*)}) List(count);
    auto** elements = const_cast<IVCType**>(list->Elements());
    for (int32_t i = 0; i < count; ++i)
        elements[i] = Retain(objects[i]);
    return list;
}

List* List::Make(std::initializer_list<IVCType*> objects)
{
    // objects.begin() already points to a contiguous IVCType* array, which is what the pointer
    // overload expects.
    return Make(static_cast<int32_t>(objects.size()), objects.begin());
}

List::~List()
{
    IVCType* const* elements = Elements();
    for (int32_t i = 0; i < count_; ++i)
        Release(elements[i]);
}

IVCType* const* List::Elements() const
{
    return reinterpret_cast<IVCType* const*>(reinterpret_cast<const char*>(this) + sizeof(List));
}

IVCType* List::ObjectAt(int32_t index) const
{
    base::CheckIndex(index, count_);
    return Elements()[index];
}

// ---- MutableList

MutableList::MutableList(int32_t capacityHint)
{
    if (capacityHint < 0)
        base::RaiseIllegalArgument("size < 0");
}

MutableList::~MutableList()
{
    for (int32_t i = 0; i < count_; ++i)
        Release(elements_[i]);
    std::free(elements_);
}

// Returns a new immutable List that retains each element again, so later changes to this list do
// not reach the copy.
List* MutableList::Copy() const { return List::Make(count_, elements_); }

IVCType* MutableList::ObjectAt(int32_t index) const
{
    base::CheckIndex(index, count_);
    return elements_[index];
}

// Opens n slots at index, raises count_ and returns the first slot. The caller must fill every
// slot, since after growth they hold zeroes and after a shift they hold stale pointers. Capacity
// grows by doubling from 8: with count_ 5, capacity_ 8 and n 4, needed is 9, capacity becomes 16,
// and the elements from index on land 4 slots further along. Any capacity above 2^29 slots raises
// out of memory.
IVCType** MutableList::MakeGap(int32_t index, int32_t n)
{
    if (capacity_ - count_ < n) {
        const int64_t needed = static_cast<int64_t>(count_) + n;
        int64_t capacity = 8;
        while (capacity < needed)
            capacity *= 2;
        if (capacity > INT32_MAX / 2)
            base::RaiseOutOfMemory();
        auto** grown = static_cast<IVCType**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(IVCType*)));
        if (!grown)
            base::RaiseOutOfMemory();
        if (count_) {
            std::memcpy(grown, elements_, static_cast<std::size_t>(index) * sizeof(IVCType*));
            std::memcpy(grown + index + n, elements_ + index, static_cast<std::size_t>(count_ - index) * sizeof(IVCType*));
        }
        std::free(elements_);
        elements_ = grown;
        capacity_ = static_cast<int32_t>(capacity);
    } else {
        std::memmove(elements_ + index + n, elements_ + index, static_cast<std::size_t>(count_ - index) * sizeof(IVCType*));
    }
    count_ += n;
    return elements_ + index;
}

MutableList* MutableList::AddObjects(int32_t count, IVCType* const* objects)
{
    CheckObjects(count, objects);
    if (count == 0)
        return this;
    IVCType** gap = MakeGap(count_, count);
    for (int32_t i = 0; i < count; ++i)
        gap[i] = Retain(objects[i]);
    return this;
}

MutableList* MutableList::InsertAt(int32_t index, IVCType* object)
{
    // index may equal count_, which appends; that is why the reported upper bound is count_ + 1.
    if (index < 0 || index > count_)
        base::RaiseOutOfRange("Index out of bounds %d  [%d:%d]", index, 0, count_ + 1);
    base::CheckNotNull(object);
    *MakeGap(index, 1) = Retain(object);
    return this;
}

MutableList* MutableList::ReplaceAt(int32_t index, IVCType* object)
{
    base::CheckIndex(index, count_);
    base::CheckNotNull(object);
    IVCType* old = elements_[index];
    // Retains the new object before releasing the old one, so replacing an element with itself
    // never drops its last reference in between.
    elements_[index] = Retain(object);
    Release(old);
    return this;
}

MutableList* MutableList::RemoveAt(int32_t index, int32_t count)
{
    base::CheckRange(index, count, count_);
    // Take the elements out first: releasing them may run code that looks at this list.
    IVCType* stack[16];
    // Up to 16 removed pointers go on the stack; larger ranges use a heap buffer that is freed at
    // the end.
    IVCType** removed = count <= 16 ? stack : static_cast<IVCType**>(std::malloc(sizeof(IVCType*) * count));
    if (!removed)
        base::RaiseOutOfMemory();
    std::memcpy(removed, elements_ + index, static_cast<std::size_t>(count) * sizeof(IVCType*));
    std::memmove(elements_ + index, elements_ + index + count,
                 static_cast<std::size_t>(count_ - index - count) * sizeof(IVCType*));
    // count_ shrinks before any Release, so code run by a release already sees the list without
    // those elements.
    count_ -= count;
    for (int32_t i = 0; i < count; ++i)
        Release(removed[i]);
    if (removed != stack)
        std::free(removed);
    return this;
}

MutableList* MutableList::SetCount(int32_t count)
{
    if (count < 0)
        base::RaiseIllegalArgument("size < 0");
    // Shrinking goes through RemoveAt, which releases the trailing elements. Growing fills each
    // new slot with TheNil().
    if (count < count_)
        return RemoveAt(count, count_ - count);
    if (count > count_) {
        const int32_t n = count - count_;
        IVCType** gap = MakeGap(count_, n);
        for (int32_t i = 0; i < n; ++i)
            gap[i] = TheNil();
    }
    return this;
}

// ---- ListIter

ListIter::ListIter(const IVCList* list) : list_(list), current_(0), limit_(list->Count()), step_(1) {}

IVCType* ListIter::Next()
{
    // limit_ is taken once, when the iterator is made, so later count changes are not followed.
    // Calling Next once it is reached raises.
    if (current_ == limit_)
        base::RaiseIllegalState("current_ == limit_");
    IVCType* object = list_->ObjectAt(current_);
    current_ += step_;
    return object;
}

// ---- IVCMap defaults (for maps other than the library's own)

bool IVCMap::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    const auto* map = dynamic_cast<const IVCMap*>(other);
    if (!map || map->Count() != Count())
        return false;
    Iterator* it = NewEntryIterator();
    while (it->HasNext()) {
        IVCType* key;
        IVCType* value;
        it->Next(&key, &value);
        IVCType* theirs = map->Get(key);
        // A null value matches only when the other map's Get also yields null.
        if (value ? !value->Equals(theirs) : theirs != nullptr)
            return false;
    }
    return true;
}

uint32_t IVCMap::Hash() const
{
    // Entry hashes are summed with 64-bit wraparound, which makes the result independent of
    // iteration order.
    uint64_t sum = 0;
    Iterator* it = NewEntryIterator();
    while (it->HasNext()) {
        IVCType* key;
        IVCType* value;
        it->Next(&key, &value);
        sum += MapEntryHash(key, value);
    }
    return MapHash(Count(), sum);
}

uint64_t MapEntryHash(const IVCType* key, const IVCType* value)
{
    const uint64_t valueHash = value ? value->Hash() : 0;
    // The key hash fills the high 32 bits and the value hash the low 32 bits (0 for a null value)
    // before one keyed mix.
    return impl::ContentHash::MixWord((static_cast<uint64_t>(key->Hash()) << 32) | valueHash);
}

uint32_t MapHash(int32_t count, uint64_t entrySum) noexcept
{
    // Any map that sums MapEntryHash over its entries and finishes here gets the same hash as
    // these defaults for equal contents.
    impl::ContentHash h(kMapTag);
    h.AddWord(static_cast<uint64_t>(count));
    h.AddWord(entrySum);
    return h.Finish();
}

void IVCMap::Describe(IVCStringAppender& appender) const
{
    AppendFormat(appender, "<%& %#p>", this, this);
    AppendFormat(appender, " { count = %u, pairs = (\n", Count());
    Iterator* it = NewEntryIterator();
    while (it->HasNext()) {
        IVCType* key;
        IVCType* value;
        it->Next(&key, &value);
        AppendFormat(appender, "\t%@ = %@\n", key, value);
    }
    appender.AppendLatin1(") }", 3);
}

} // namespace data
} // namespace rozozerezeda
