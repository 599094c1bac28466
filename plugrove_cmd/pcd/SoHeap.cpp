/*
 * Allocates the object family with malloc and releases it with free.
 */
#include "SoHeap.h"

#include <cstdlib>
#include <new>

namespace RoZavirod {

SoHeap::~SoHeap() = default;

void* SoHeap::operator new(std::size_t size)
{
    // A zero size asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void SoHeap::operator delete(void* p) noexcept
{
    std::free(p);
}

} // namespace RoZavirod
