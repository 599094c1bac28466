/*
 * Keeps an array of untyped pointers in one C-heap block: it starts at 32 slots, AppendPointer
 * grows it when full, RemoveAt closes gaps by moving later entries down, and RemoveAll only resets
 * the count. Allocation failure and size overflow both throw std::bad_alloc, and a failed realloc
 * leaves the old block and entries in place.
 */
#include "SoVector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace RoZavirod {
namespace {

constexpr std::size_t kStep = 32;

} // namespace

SoVectorBase::SoVectorBase()
    : fItems(static_cast<void**>(std::malloc(kStep * sizeof(void*)))), fCount(0), fCapacity(kStep)
{
    if (!fItems)
        throw std::bad_alloc();
}

SoVectorBase::~SoVectorBase()
{
    std::free(fItems);
}

void* SoVectorBase::GetAt(std::size_t index) const
{
    return index < fCount ? fItems[index] : nullptr;
}

void SoVectorBase::AppendPointer(void* item)
{
    if (fCount == fCapacity) {
        // Geometric growth, so that filling costs linear time; a multiple of the step still.
        const std::size_t grown = (fCapacity + fCapacity / 2 + kStep - 1) / kStep * kStep;
        // A wrapped sum shows up as a capacity that does not grow, and a byte size that cannot be
        // expressed is refused before realloc is asked for it.
        if (grown <= fCapacity || grown > SIZE_MAX / sizeof(void*))
            throw std::bad_alloc();
        void** items = static_cast<void**>(std::realloc(fItems, grown * sizeof(void*)));
        if (!items)
            throw std::bad_alloc();
        fItems = items;
        fCapacity = grown;
    }
    fItems[fCount++] = item;
}

void SoVectorBase::RemoveAt(std::size_t index)
{
    if (index >= fCount)
        return;
    // Moves the entries after index down by one; for a count of 5 and index 1, the three entries
    // at 2, 3 and 4 move to 1, 2 and 3.
    std::memmove(fItems + index, fItems + index + 1, (fCount - index - 1) * sizeof(void*));
    --fCount;
}

} // namespace RoZavirod
