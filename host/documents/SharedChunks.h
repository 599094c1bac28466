#pragma once
#include "PMTypes.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/// Storage of persistent objects in shared, copy-on-write chunks: copying a container copies pointers to
/// its chunks, and a chunk is copied only when it is changed while another container shares it. Undo keeps
/// such copies, so that keeping an object's state costs what the chunk index costs and a change costs what
/// it touches.

/// The weight of an element of a ChunkedSeq for position lookups (a run's length, a thread's span).
struct UnitWeight
{
    template <class T>
    int32 operator()(const T&) const
    {
        return 1;
    }
};

namespace chunks_detail {

/// The running element counts and weights of a list of parts (chunks, or groups of them), and the part last
/// looked up. It is a cache that const readers fill in, for every copy sharing the list: the structure is
/// single-threaded (no two threads may touch copies that share a list).
struct PartIndex
{
    std::vector<size_t> countEnds;
    std::vector<int64> weightEnds;
    bool countsValid = true;
    bool weightsValid = true;
    size_t hint = 0;

    void Invalidate()
    {
        countsValid = weightsValid = false;
        hint = 0;
    }
    /// Fills the counts unless they are valid; countOf(k) is the element count of part k of n.
    template <class CountOf>
    void Count(size_t n, const CountOf& countOf)
    {
        if (countsValid)
            return;
        countEnds.resize(n);
        size_t at = 0;
        for (size_t k = 0; k < n; ++k)
            countEnds[k] = at += countOf(k);
        countsValid = true;
    }
    /// Fills the weights unless they are valid; weightOf(k) is the weight of part k of n.
    template <class WeightOf>
    void Weigh(size_t n, const WeightOf& weightOf)
    {
        if (weightsValid)
            return;
        weightEnds.resize(n);
        int64 at = 0;
        for (size_t k = 0; k < n; ++k)
            weightEnds[k] = at += weightOf(k);
        weightsValid = true;
    }
    /// The index of a part's first element (counts filled).
    size_t Begin(size_t k) const { return k ? countEnds[k - 1] : 0; }
    /// The weight of the parts before one (weights filled).
    int64 WeightBefore(size_t k) const { return k ? weightEnds[k - 1] : 0; }
    int64 TotalWeight() const { return weightEnds.empty() ? 0 : weightEnds.back(); }
    /// The part that holds an element (counts filled): the last one looked up or the next, else by search.
    size_t PartOf(size_t i)
    {
        if (hint < countEnds.size() && i < countEnds[hint] && i >= Begin(hint))
            return hint;
        if (hint + 1 < countEnds.size() && i >= countEnds[hint] && i < countEnds[hint + 1])
            return ++hint;
        hint = static_cast<size_t>(std::upper_bound(countEnds.begin(), countEnds.end(), i) - countEnds.begin());
        return hint;
    }
    /// The first part whose weights reach past a position (weights filled); the part count when none does.
    size_t PartAt(int64 position) const
    {
        return static_cast<size_t>(std::upper_bound(weightEnds.begin(), weightEnds.end(), position) -
                                   weightEnds.begin());
    }
};

/// Removes the elements [from, to) from a list of parts whose part k starts at element begin and holds from:
/// the parts they fill go, cut(k, lo, hi) removes the elements [lo, hi) of a part they fill in part, and
/// sizeOf(part) counts a part's elements. Returns the index of the first part after the gap.
template <class Parts, class SizeOf, class Cut>
size_t EraseFromParts(Parts& parts, size_t k, size_t begin, size_t from, size_t to, const SizeOf& sizeOf,
                      const Cut& cut)
{
    size_t left = to - from;
    while (left > 0 && k < parts.size()) {
        const size_t n = sizeOf(parts[k]);
        const size_t lo = from - begin, hi = std::min(n, lo + left);
        if (lo == 0 && hi == n) {
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            cut(k, lo, hi);
            begin += sizeOf(parts[k]);
            from = begin;
            ++k;
        }
        left -= hi - lo;
    }
    return k;
}

/// A sequence in chunks of at most 2 * kChunk elements, with the weight of every chunk kept, so that the
/// element at a position (a sum of weights) is found without walking the sequence. Boxed elements are held
/// each in a shared box of its own, so that copying a chunk copies pointers: for elements that are costly
/// to copy. A change copies the chunk list, so ChunkedSeq holds its elements in lists of groups of these.
template <class T, class Weight, size_t kChunk, bool kBoxed>
class ChunkGroup
{
public:
    /// How an element is held: itself, or in its box.
    using Slot = std::conditional_t<kBoxed, std::shared_ptr<T>, T>;
    static const T& Get(const Slot& slot)
    {
        if constexpr (kBoxed)
            return *slot;
        else
            return slot;
    }

private:
    static T& GetMutable(Slot& slot)
    {
        if constexpr (kBoxed) {
            if (slot.use_count() > 1)
                slot = std::make_shared<T>(*slot);
            return *slot;
        } else {
            return slot;
        }
    }
    static Slot Box(const T& value)
    {
        if constexpr (kBoxed)
            return std::make_shared<T>(value);
        else
            return value;
    }

public:
    ChunkGroup() : fBody(std::make_shared<Body>()) {}

    size_t size() const { return fBody->size; }
    bool empty() const { return fBody->size == 0; }
    /// The sum of the elements' weights.
    int64 TotalWeight() const
    {
        Index();
        return fBody->index.TotalWeight();
    }

    const T& operator[](size_t i) const
    {
        const size_t c = ChunkOf(i);
        return Get((*fBody->chunks[c].items)[i - Begin(c)]);
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[fBody->size - 1]; }

    /// The element for changing (its chunk made this container's own first).
    T& Mutable(size_t i)
    {
        Detach();
        const size_t c = ChunkOf(i);
        Own(c);
        fBody->chunks[c].weightKnown = false;
        fBody->index.weightsValid = false;
        return GetMutable((*fBody->chunks[c].items)[i - Begin(c)]);
    }

    /// The index of the element that holds a position (the first of non-zero weight whose range holds it)
    /// and that element's start; size() when the position is at or past the end.
    size_t Find(int64 position, int64* start = nullptr) const
    {
        Index();
        const Body& b = *fBody;
        const size_t c = b.index.PartAt(position);
        if (c >= b.chunks.size()) {
            if (start)
                *start = TotalWeight();
            return b.size;
        }
        int64 at = b.index.WeightBefore(c);
        const std::vector<Slot>& items = *b.chunks[c].items;
        const Weight weight;
        for (size_t k = 0; k < items.size(); ++k) {
            const int64 w = weight(Get(items[k]));
            if (position < at + w) {
                if (start)
                    *start = at;
                return Begin(c) + k;
            }
            at += w;
        }
        if (start)
            *start = at;
        return Begin(c) + items.size();
    }
    /// The start position of an element.
    int64 StartOf(size_t i) const
    {
        if (i >= fBody->size)
            return TotalWeight();
        const size_t c = ChunkOf(i);
        Index();
        int64 at = fBody->index.WeightBefore(c);
        const std::vector<Slot>& items = *fBody->chunks[c].items;
        const Weight weight;
        for (size_t k = Begin(c); k < i; ++k)
            at += weight(Get(items[k - Begin(c)]));
        return at;
    }

    void insert(size_t i, const T& value) { insert(i, &value, &value + 1); }
    template <class It>
    void insert(size_t i, It first, It last)
    {
        if (first == last)
            return;
        Detach();
        Body& b = *fBody;
        if (b.chunks.empty()) {
            Assign(first, last);
            return;
        }
        size_t c = i >= b.size ? b.chunks.size() - 1 : ChunkOf(i);
        const size_t begin = Begin(c);
        Own(c);
        std::vector<Slot>& items = *b.chunks[c].items;
        std::vector<Slot> added;
        for (It it = first; it != last; ++it)
            added.push_back(Box(*it));
        const size_t n = added.size();
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(i - begin), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        b.chunks[c].weightKnown = false;
        b.size += n;
        if (items.size() > 2 * kChunk)
            Split(c);
        Invalidate();
    }
    void push_back(const T& value) { insert(fBody->size, value); }

    /// Removes the elements [from, to).
    void erase(size_t from, size_t to)
    {
        to = std::min(to, fBody->size);
        if (from >= to)
            return;
        Detach();
        Body& b = *fBody;
        const size_t c = ChunkOf(from);
        EraseFromParts(
            b.chunks, c, Begin(c), from, to, [](const Chunk& chunk) { return chunk.items->size(); },
            [this, &b](size_t k, size_t lo, size_t hi) {
                Own(k);
                std::vector<Slot>& items = *b.chunks[k].items;
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(lo), items.begin() + static_cast<std::ptrdiff_t>(hi));
                b.chunks[k].weightKnown = false;
            });
        b.size -= to - from;
        Invalidate();
    }
    void clear()
    {
        fBody = std::make_shared<Body>();
    }

    template <class It>
    void Assign(It first, It last)
    {
        auto body = std::make_shared<Body>();
        constexpr bool kSized =
            std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>;
        size_t left = 0;
        if constexpr (kSized)
            left = static_cast<size_t>(std::distance(first, last));
        while (first != last) {
            Chunk chunk;
            chunk.items = std::make_shared<std::vector<Slot>>();
            // Only what the chunk takes: a story of a few characters must not hold a whole chunk's room.
            if constexpr (kSized) {
                chunk.items->reserve(std::min(kChunk, left));
                left -= std::min(kChunk, left);
            }
            for (size_t k = 0; k < kChunk && first != last; ++k, ++first)
                chunk.items->push_back(Box(*first));
            body->size += chunk.items->size();
            body->chunks.push_back(std::move(chunk));
        }
        body->index.Invalidate();
        fBody = std::move(body);
    }
    void Assign(const std::vector<T>& items) { Assign(items.begin(), items.end()); }

    /// Copies of the elements [from, to).
    std::vector<T> Slice(size_t from, size_t to) const
    {
        std::vector<T> out;
        to = std::min(to, fBody->size);
        if (from >= to)
            return out;
        out.reserve(to - from);
        const Body& b = *fBody;
        for (size_t c = ChunkOf(from); c < b.chunks.size() && from < to; ++c) {
            const std::vector<Slot>& items = *b.chunks[c].items;
            const size_t begin = Begin(c);
            const size_t lo = from - begin, hi = std::min(items.size(), to - begin);
            for (size_t k = lo; k < hi; ++k)
                out.push_back(Get(items[k]));
            from = begin + hi;
        }
        return out;
    }
    std::vector<T> ToVector() const { return Slice(0, fBody->size); }

    /// The chunk that holds an element: its slots, with the indexes of its first element and of the one after
    /// its last. They stay valid until the group changes.
    const Slot* ChunkAt(size_t i, size_t& begin, size_t& end) const
    {
        const size_t c = ChunkOf(i);
        const std::vector<Slot>& items = *fBody->chunks[c].items;
        begin = Begin(c);
        end = begin + items.size();
        return items.data();
    }

    /// The chunks.
    size_t PartCount() const { return fBody->chunks.size(); }
    /// A group of the chunks [from, to), shared with this one.
    ChunkGroup Part(size_t from, size_t to) const
    {
        ChunkGroup part;
        Body& b = *part.fBody;
        b.chunks.assign(fBody->chunks.begin() + static_cast<std::ptrdiff_t>(from),
                        fBody->chunks.begin() + static_cast<std::ptrdiff_t>(to));
        for (const Chunk& chunk : b.chunks)
            b.size += chunk.items->size();
        b.index.Invalidate();
        return part;
    }
    /// A group of this one's chunks followed by another's, shared with both.
    ChunkGroup Joined(const ChunkGroup& next) const
    {
        ChunkGroup both = Part(0, PartCount());
        Body& b = *both.fBody;
        b.chunks.insert(b.chunks.end(), next.fBody->chunks.begin(), next.fBody->chunks.end());
        b.size += next.fBody->size;
        return both;
    }

    /// Calls f(const T&) on the elements [from, to) in order.
    template <class F>
    void ForEach(size_t from, size_t to, F f) const
    {
        const Body& b = *fBody;
        to = std::min(to, b.size);
        for (size_t c = from < to ? ChunkOf(from) : b.chunks.size(); c < b.chunks.size() && from < to; ++c) {
            const std::vector<Slot>& items = *b.chunks[c].items;
            const size_t begin = Begin(c);
            const size_t hi = std::min(items.size(), to - begin);
            for (size_t k = from - begin; k < hi; ++k)
                f(Get(items[k]));
            from = begin + hi;
        }
    }

private:
    // The mutable members are a cache that const readers fill in, for every copy sharing the body: the
    // structure is single-threaded (no two threads may touch copies that share a body).
    struct Chunk
    {
        std::shared_ptr<std::vector<Slot>> items;
        mutable int64 weight = 0;
        mutable bool weightKnown = false;
    };
    /// The chunk list and its index; shared by copies until one of them changes.
    struct Body
    {
        std::vector<Chunk> chunks;
        size_t size = 0;
        mutable PartIndex index;
    };

    void Detach()
    {
        if (fBody.use_count() > 1)
            fBody = std::make_shared<Body>(*fBody);
    }
    void Invalidate() { fBody->index.Invalidate(); }
    void Own(size_t c)
    {
        Chunk& chunk = fBody->chunks[c];
        if (chunk.items.use_count() > 1)
            chunk.items = std::make_shared<std::vector<Slot>>(*chunk.items);
    }
    void Split(size_t c)
    {
        std::vector<Chunk>& chunks = fBody->chunks;
        std::vector<Slot>& items = *chunks[c].items;
        std::vector<Chunk> parts;
        for (size_t k = 0; k < items.size(); k += kChunk) {
            Chunk part;
            part.items = std::make_shared<std::vector<Slot>>(
                items.begin() + static_cast<std::ptrdiff_t>(k),
                items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), k + kChunk)));
            parts.push_back(std::move(part));
        }
        chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(c));
        chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(c), parts.begin(), parts.end());
    }
    // The index is derived from the chunks alone, so copies that share a body may build it for each other.
    void Counts() const
    {
        const Body& b = *fBody;
        b.index.Count(b.chunks.size(), [&b](size_t c) { return b.chunks[c].items->size(); });
    }
    void Index() const
    {
        const Body& b = *fBody;
        b.index.Weigh(b.chunks.size(), [&b](size_t c) {
            const Chunk& chunk = b.chunks[c];
            if (!chunk.weightKnown) {
                const Weight weight;
                chunk.weight = 0;
                for (const Slot& item : *chunk.items)
                    chunk.weight += weight(Get(item));
                chunk.weightKnown = true;
            }
            return chunk.weight;
        });
    }
    size_t Begin(size_t c) const
    {
        Counts();
        return fBody->index.Begin(c);
    }
    size_t ChunkOf(size_t i) const
    {
        Counts();
        return fBody->index.PartOf(i);
    }

    std::shared_ptr<Body> fBody;
};

/// A sequence held in groups (ChunkGroup, or a GroupList of them) of at most 2 * kGroup parts each, with the
/// count and weight of every group kept. A copy shares the group list; a change copies the group list and
/// changes one group, which copies its own part list likewise.
template <class T, class Group, size_t kGroup>
class GroupList
{
public:
    using Slot = typename Group::Slot;
    static const T& Get(const Slot& slot) { return Group::Get(slot); }

    GroupList() : fBody(std::make_shared<Body>()) {}
    template <class It>
    GroupList(It first, It last) : GroupList()
    {
        Assign(first, last);
    }

    size_t size() const { return fBody->size; }
    bool empty() const { return fBody->size == 0; }
    /// The sum of the elements' weights.
    int64 TotalWeight() const
    {
        Index();
        return fBody->index.TotalWeight();
    }

    /// An element; those of the chunk last read are read without a lookup (texts are read in runs).
    const T& operator[](size_t i) const
    {
        const Body& b = *fBody;
        if (i < b.runBegin || i >= b.runEnd)
            b.run = ChunkAt(i, b.runBegin, b.runEnd);
        return Get(b.run[i - b.runBegin]);
    }
    /// The chunk that holds an element, as ChunkGroup::ChunkAt gives it.
    const Slot* ChunkAt(size_t i, size_t& begin, size_t& end) const
    {
        const size_t g = GroupOf(i);
        const size_t base = Begin(g);
        const Slot* slots = fBody->groups[g].ChunkAt(i - base, begin, end);
        begin += base;
        end += base;
        return slots;
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[fBody->size - 1]; }

    /// The element for changing (its group and chunk made this container's own first).
    T& Mutable(size_t i)
    {
        Detach();
        const size_t g = GroupOf(i);
        const size_t begin = Begin(g);
        fBody->index.weightsValid = false;
        ForgetRun();
        return fBody->groups[g].Mutable(i - begin);
    }

    /// The index of the element that holds a position (the first of non-zero weight whose range holds it)
    /// and that element's start; size() when the position is at or past the end.
    size_t Find(int64 position, int64* start = nullptr) const
    {
        Index();
        const Body& b = *fBody;
        const size_t g = b.index.PartAt(position);
        if (g >= b.groups.size()) {
            if (start)
                *start = TotalWeight();
            return b.size;
        }
        const int64 base = b.index.WeightBefore(g);
        int64 inner = 0;
        const size_t k = b.groups[g].Find(position - base, &inner);
        if (start)
            *start = base + inner;
        return Begin(g) + k;
    }
    /// The start position of an element.
    int64 StartOf(size_t i) const
    {
        if (i >= fBody->size)
            return TotalWeight();
        const size_t g = GroupOf(i);
        Index();
        return fBody->index.WeightBefore(g) + fBody->groups[g].StartOf(i - Begin(g));
    }

    void insert(size_t i, const T& value) { insert(i, &value, &value + 1); }
    template <class It>
    void insert(size_t i, It first, It last)
    {
        if (first == last)
            return;
        Detach();
        Body& b = *fBody;
        if (b.groups.empty()) {
            Assign(first, last);
            return;
        }
        const size_t g = i >= b.size ? b.groups.size() - 1 : GroupOf(i);
        Group& group = b.groups[g];
        const size_t before = group.size();
        group.insert(i - Begin(g), first, last);
        b.size += group.size() - before;
        if (group.PartCount() > 2 * kGroup)
            Split(g);
        Invalidate();
    }
    void push_back(const T& value) { insert(fBody->size, value); }

    /// Removes the elements [from, to).
    void erase(size_t from, size_t to)
    {
        to = std::min(to, fBody->size);
        if (from >= to)
            return;
        Detach();
        Body& b = *fBody;
        const size_t first = GroupOf(from);
        const size_t g = EraseFromParts(
            b.groups, first, Begin(first), from, to, [](const Group& group) { return group.size(); },
            [&b](size_t k, size_t lo, size_t hi) { b.groups[k].erase(lo, hi); });
        b.size -= to - from;
        // The groups on either side of the gap share one when they fit in one.
        if (g > 0 && g < b.groups.size() &&
            b.groups[g - 1].PartCount() + b.groups[g].PartCount() <= kGroup) {
            b.groups[g - 1] = b.groups[g - 1].Joined(b.groups[g]);
            b.groups.erase(b.groups.begin() + static_cast<std::ptrdiff_t>(g));
        }
        Invalidate();
    }
    void clear() { fBody = std::make_shared<Body>(); }

    template <class It>
    void Assign(It first, It last)
    {
        auto body = std::make_shared<Body>();
        Group all;
        all.Assign(first, last);
        body->size = all.size();
        if (!all.empty())
            body->groups.push_back(std::move(all));
        fBody = std::move(body);
        if (!fBody->groups.empty() && fBody->groups[0].PartCount() > 2 * kGroup)
            Split(0);
        Invalidate();
    }
    void Assign(const std::vector<T>& items) { Assign(items.begin(), items.end()); }

    /// Copies of the elements [from, to).
    std::vector<T> Slice(size_t from, size_t to) const
    {
        std::vector<T> out;
        to = std::min(to, fBody->size);
        if (from >= to)
            return out;
        out.reserve(to - from);
        ForEach(from, to, [&out](const T& item) { out.push_back(item); });
        return out;
    }
    std::vector<T> ToVector() const { return Slice(0, fBody->size); }

    /// Calls f(const T&) on the elements [from, to) in order.
    template <class F>
    void ForEach(size_t from, size_t to, F f) const
    {
        const Body& b = *fBody;
        to = std::min(to, b.size);
        for (size_t g = from < to ? GroupOf(from) : b.groups.size(); g < b.groups.size() && from < to; ++g) {
            const size_t begin = Begin(g);
            const size_t hi = std::min(b.groups[g].size(), to - begin);
            b.groups[g].ForEach(from - begin, hi, [&f](const T& item) { f(item); });
            from = begin + hi;
        }
    }

    /// The groups.
    size_t PartCount() const { return fBody->groups.size(); }
    /// A list of the groups [from, to), shared with this one.
    GroupList Part(size_t from, size_t to) const
    {
        GroupList part;
        Body& b = *part.fBody;
        b.groups.assign(fBody->groups.begin() + static_cast<std::ptrdiff_t>(from),
                        fBody->groups.begin() + static_cast<std::ptrdiff_t>(to));
        for (const Group& group : b.groups)
            b.size += group.size();
        part.Invalidate();
        return part;
    }
    /// A list of this one's groups followed by another's, shared with both.
    GroupList Joined(const GroupList& next) const
    {
        GroupList both = Part(0, PartCount());
        Body& b = *both.fBody;
        b.groups.insert(b.groups.end(), next.fBody->groups.begin(), next.fBody->groups.end());
        b.size += next.fBody->size;
        return both;
    }

private:
    // As in a group, the index is a cache that const readers fill in for every copy sharing the body.
    struct Body
    {
        std::vector<Group> groups;
        size_t size = 0;
        mutable PartIndex index;
        /// The chunk last read by operator[] and the indexes it holds, [runBegin, runEnd).
        mutable const Slot* run = nullptr;
        mutable size_t runBegin = 0;
        mutable size_t runEnd = 0;
    };

    void Detach()
    {
        if (fBody.use_count() > 1)
            fBody = std::make_shared<Body>(*fBody);
    }
    void Invalidate()
    {
        fBody->index.Invalidate();
        ForgetRun();
    }
    /// Forgets the chunk last read: its slots may move or go as the list changes.
    void ForgetRun()
    {
        fBody->run = nullptr;
        fBody->runBegin = fBody->runEnd = 0;
    }
    /// Cuts a group of more than 2 * kGroup parts into groups of kGroup parts (the last of up to 2 * kGroup).
    void Split(size_t g)
    {
        std::vector<Group>& groups = fBody->groups;
        const Group whole = groups[g];
        const size_t n = whole.PartCount();
        std::vector<Group> parts;
        for (size_t k = 0; k < n;) {
            const size_t end = n - k < 2 * kGroup ? n : k + kGroup;
            parts.push_back(whole.Part(k, end));
            k = end;
        }
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
        groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(g), parts.begin(), parts.end());
    }
    void Counts() const
    {
        const Body& b = *fBody;
        b.index.Count(b.groups.size(), [&b](size_t g) { return b.groups[g].size(); });
    }
    void Index() const
    {
        const Body& b = *fBody;
        b.index.Weigh(b.groups.size(), [&b](size_t g) { return b.groups[g].TotalWeight(); });
    }
    size_t Begin(size_t g) const
    {
        Counts();
        return fBody->index.Begin(g);
    }
    size_t GroupOf(size_t i) const
    {
        Counts();
        return fBody->index.PartOf(i);
    }

    std::shared_ptr<Body> fBody;
};

} // namespace chunks_detail

/// A sequence in chunks of at most 2 * kChunk elements, the chunks in groups of at most 2 * kGroup, the groups
/// in lists of at most 2 * kGroup, with the count and weight of every chunk, group and list kept, so that
/// the element at a position (a sum of weights) is found without walking the sequence. A copy shares the
/// list of lists; a change copies one list at each level and one chunk, so that it costs the same for a
/// sequence of any length up to several million elements. Boxed elements are held each in a shared box of
/// their own, so that copying a chunk copies pointers: for elements that are costly to copy.
template <class T, class Weight = UnitWeight, size_t kChunk = 128, bool kBoxed = false, size_t kGroup = 32>
using ChunkedSeq = chunks_detail::GroupList<
    T, chunks_detail::GroupList<T, chunks_detail::ChunkGroup<T, Weight, kChunk, kBoxed>, kGroup>, kGroup>;

/// A map from int32 keys (grid IDs, row and column indexes) in shared buckets of 64 keys, each value shared
/// on its own, the buckets in shared pages of 64 buckets: a copy shares the page list, a change copies the
/// page list, one page, one bucket and one value, so that it costs the same however many keys the map holds.
template <class V>
class ChunkedIntMap
{
public:
    ChunkedIntMap() : fBody(std::make_shared<Body>()) {}

    const V* Find(int32 key) const
    {
        const Bucket* bucket = BucketOf(key);
        if (!bucket)
            return nullptr;
        auto it = Lower(*bucket, key);
        return it != bucket->end() && it->first == key ? it->second.get() : nullptr;
    }
    bool Contains(int32 key) const { return Find(key) != nullptr; }
    /// The value of a key for changing, made when missing.
    V& operator[](int32 key)
    {
        Bucket& bucket = OwnBucket(key);
        auto it = Lower(bucket, key);
        if (it == bucket.end() || it->first != key) {
            ++fBody->size;
            it = bucket.insert(it, Entry(key, std::make_shared<V>()));
        } else if (it->second.use_count() > 1) {
            it->second = std::make_shared<V>(*it->second);
        }
        return *it->second;
    }
    void Erase(int32 key)
    {
        if (!Find(key))
            return;
        Bucket& bucket = OwnBucket(key);
        bucket.erase(Lower(bucket, key));
        --fBody->size;
    }
    size_t Size() const { return fBody->size; }
    bool Empty() const { return fBody->size == 0; }
    void Clear() { fBody = std::make_shared<Body>(); }
    /// Calls f(key, const V&) in key order.
    template <class F>
    void ForEach(F f) const
    {
        const Body& b = *fBody;
        if (b.negative)
            for (const Entry& e : *b.negative)
                f(e.first, *e.second);
        for (const auto& page : b.pages)
            if (page)
                for (const auto& bucket : *page)
                    if (bucket)
                        for (const Entry& e : *bucket)
                            f(e.first, *e.second);
    }
    /// The largest key (-1 when the map is empty).
    int32 LastKey() const
    {
        const Body& b = *fBody;
        for (size_t p = b.pages.size(); p-- > 0;) {
            if (!b.pages[p])
                continue;
            const Page& page = *b.pages[p];
            for (size_t i = page.size(); i-- > 0;)
                if (page[i] && !page[i]->empty())
                    return page[i]->back().first;
        }
        return b.negative && !b.negative->empty() ? b.negative->back().first : -1;
    }
    /// Removes the entries for which pred(const V&) holds.
    template <class P>
    void EraseIf(P pred)
    {
        std::vector<int32> gone;
        ForEach([&](int32 key, const V& v) {
            if (pred(v))
                gone.push_back(key);
        });
        for (int32 key : gone)
            Erase(key);
    }

private:
    static constexpr size_t kBucket = 64;
    static constexpr size_t kPage = 64; // buckets per page
    using Entry = std::pair<int32, std::shared_ptr<V>>;
    using Bucket = std::vector<Entry>;
    using Page = std::vector<std::shared_ptr<Bucket>>; // kPage slots
    struct Body
    {
        std::vector<std::shared_ptr<Page>> pages; // by key / (kBucket * kPage)
        std::shared_ptr<Bucket> negative;
        size_t size = 0;
    };

    static typename Bucket::iterator Lower(Bucket& bucket, int32 key)
    {
        return std::lower_bound(bucket.begin(), bucket.end(), key,
                                [](const Entry& e, int32 k) { return e.first < k; });
    }
    static typename Bucket::const_iterator Lower(const Bucket& bucket, int32 key)
    {
        return std::lower_bound(bucket.begin(), bucket.end(), key,
                                [](const Entry& e, int32 k) { return e.first < k; });
    }
    const Bucket* BucketOf(int32 key) const
    {
        const Body& b = *fBody;
        if (key < 0)
            return b.negative.get();
        const size_t i = static_cast<size_t>(key) / kBucket;
        const size_t p = i / kPage;
        if (p >= b.pages.size() || !b.pages[p])
            return nullptr;
        return (*b.pages[p])[i % kPage].get();
    }
    Bucket& OwnBucket(int32 key)
    {
        if (fBody.use_count() > 1)
            fBody = std::make_shared<Body>(*fBody);
        Body& b = *fBody;
        std::shared_ptr<Bucket>* slot = &b.negative;
        if (key >= 0) {
            const size_t i = static_cast<size_t>(key) / kBucket;
            const size_t p = i / kPage;
            if (p >= b.pages.size())
                b.pages.resize(p + 1);
            std::shared_ptr<Page>& page = b.pages[p];
            if (!page)
                page = std::make_shared<Page>(kPage);
            else if (page.use_count() > 1)
                page = std::make_shared<Page>(*page);
            slot = &(*page)[i % kPage];
        }
        if (!*slot)
            *slot = std::make_shared<Bucket>();
        else if (slot->use_count() > 1)
            *slot = std::make_shared<Bucket>(**slot);
        return **slot;
    }

    std::shared_ptr<Body> fBody;
};
