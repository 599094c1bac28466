#pragma once
#include <cstdint>
#include <vector>

namespace RoZavirod {

/// Positions of records under 64-bit hashes of their keys: open addressing with linear probing, kept at
/// most half full, so that an insert or a look-up touches a slot or two. Keys whose hashes collide are
/// told apart by the caller's match.
class PositionIndex
{
public:
    void Clear()
    {
        fSlots.clear();
        fCount = 0;
    }

    void Insert(std::uint64_t hash, std::uint32_t position)
    {
        if (2 * (fCount + 1) > fSlots.size())
            Grow();
        Place(hash, position);
        ++fCount;
    }

    /// The first position stored under hash for which matches (position) is true, or -1.
    template <typename Matches>
    long Find(std::uint64_t hash, Matches matches) const
    {
        if (fSlots.empty())
            return -1;
        const std::size_t mask = fSlots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = fSlots[i];
            if (slot.position == 0)
                return -1;
            if (slot.hash == hash && matches(slot.position - 1))
                return static_cast<long>(slot.position - 1);
        }
    }

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::uint32_t position = 0; ///< position + 1; 0 marks an empty slot
    };

    void Place(std::uint64_t hash, std::uint32_t position)
    {
        const std::size_t mask = fSlots.size() - 1;
        std::size_t i = hash & mask;
        while (fSlots[i].position != 0)
            i = (i + 1) & mask;
        fSlots[i].hash = hash;
        fSlots[i].position = position + 1;
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(fSlots);
        fSlots.resize(old.empty() ? 64 : old.size() * 2);
        for (const Slot& slot : old)
            if (slot.position != 0)
                Place(slot.hash, slot.position - 1);
    }

    std::vector<Slot> fSlots;
    std::size_t fCount = 0;
};

} // namespace RoZavirod
