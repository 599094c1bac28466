#pragma once
#include <cstddef>

namespace RoZavirod {

/// Base of the small object library: every object of the family takes its memory from the C heap.
class SoHeap
{
public:
    virtual ~SoHeap();

    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
};

} // namespace RoZavirod
