#pragma once
/// Allocators: static singletons that hand out and take back raw memory.
#include <cstddef>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace base {

class IVCAllocator : public IVCType
{
public:
    using IVCType::IVCType;
    virtual void* Allocate(std::size_t byteCount) = 0;
    virtual void Free(void* p) = 0;
    virtual void* Reallocate(void* p, std::size_t byteCount) = 0;
};

/// The C run-time heap: zero-filled blocks (calloc), free, realloc (size 0 frees and answers null).
class Malloc : public IVCAllocator
{
public:
    explicit Malloc(StaticTag tag) : IVCAllocator(tag) {}
    static Malloc* Instance();
    void* Allocate(std::size_t byteCount) override;
    void Free(void* p) override;
    void* Reallocate(void* p, std::size_t byteCount) override;
};

/// Whole pages from the virtual-memory system (mmap), read-write; Reallocate is unsupported.
class WinVMAlloc : public IVCAllocator
{
public:
    explicit WinVMAlloc(StaticTag tag) : IVCAllocator(tag) {}
    static WinVMAlloc* Instance();
    void* Allocate(std::size_t byteCount) override;
    void Free(void* p) override;
    /// Raises base::VCUnsupportedOperation "rozozerezeda::base::WinVMAlloc::Reallocate".
    void* Reallocate(void* p, std::size_t byteCount) override;
};

} // namespace base

namespace win32 {
/// The local heap of the original platform, here a zero-initialising heap that knows each block's size
/// (zero-filled allocation and growth; size 0 answers null).
class LocalAllocator : public base::IVCAllocator
{
public:
    explicit LocalAllocator(StaticTag tag) : base::IVCAllocator(tag) {}
    static LocalAllocator* Instance();
    void* Allocate(std::size_t byteCount) override;
    void Free(void* p) override;
    void* Reallocate(void* p, std::size_t byteCount) override;
};
} // namespace win32

} // namespace rozozerezeda
