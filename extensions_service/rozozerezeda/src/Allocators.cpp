/*
 * Provides three allocator singletons behind the same Allocate, Free and Reallocate interface.
 * Malloc forwards to calloc and realloc; WinVMAlloc maps each block as its own anonymous mmap
 * region; LocalAllocator uses calloc with a size header so that growth can be zero-filled.
 * Failures raise out-of-memory or a system error instead of returning null, except where a zero
 * size yields null.
 */
#include "rozozerezeda/base/Allocators.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "rozozerezeda/base/Exceptions.h"

namespace rozozerezeda {
namespace base {

namespace {
// Blocks of the page and local allocators carry their size in front of the bytes.
constexpr std::size_t kSizeHeader = 16;
} // namespace

Malloc* Malloc::Instance()
{
    static StaticObject<Malloc> instance;
    return instance.Get();
}

void* Malloc::Allocate(std::size_t byteCount)
{
    // calloc zeroes the block. A null result raises only for a nonzero size, since a zero-byte
    // request may return null.
    void* p = std::calloc(1, byteCount);
    if (!p && byteCount)
        RaiseOutOfMemory();
    return p;
}

void Malloc::Free(void* p) { std::free(p); }

void* Malloc::Reallocate(void* p, std::size_t byteCount)
{
    // A live block with size 0 is freed and null is returned, so realloc is never asked for zero
    // bytes on a live block.
    if (p && byteCount == 0) {
        std::free(p);
        return nullptr;
    }
    void* q = std::realloc(p, byteCount);
    if (!q && byteCount)
        RaiseOutOfMemory();
    return q;
}

WinVMAlloc* WinVMAlloc::Instance()
{
    static StaticObject<WinVMAlloc> instance;
    return instance.Get();
}

void* WinVMAlloc::Allocate(std::size_t byteCount)
{
    // A zero size still maps one byte, so Free always has a real mapping to unmap.
    if (byteCount == 0)
        byteCount = 1;
    if (byteCount > SIZE_MAX - kSizeHeader)
        RaiseOutOfMemory();
    // The header holds the whole mapping length that munmap needs. Example: 100 bytes map 116, and
    // the caller gets block + 16.
    const std::size_t total = byteCount + kSizeHeader;
    void* block = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        const int error = errno;
        if (error == ENOMEM)
            RaiseOutOfMemory();
        system::RaisePosixError(error, "mmap(size = %x) failed", static_cast<uint32_t>(byteCount));
    }
    std::memcpy(block, &total, sizeof total);
    return static_cast<char*>(block) + kSizeHeader;
}

void WinVMAlloc::Free(void* p)
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - kSizeHeader;
    std::size_t total;
    std::memcpy(&total, block, sizeof total);
    if (::munmap(block, total) != 0)
        system::RaiseSysError("munmap", errno);
}

void* WinVMAlloc::Reallocate(void*, std::size_t)
{
    RaiseUnsupported("rozozerezeda::base::WinVMAlloc::Reallocate");
}

} // namespace base

namespace win32 {

LocalAllocator* LocalAllocator::Instance()
{
    static StaticObject<LocalAllocator> instance;
    return instance.Get();
}

void* LocalAllocator::Allocate(std::size_t byteCount)
{
    if (byteCount == 0)
        return nullptr;
    if (byteCount > SIZE_MAX - base::kSizeHeader)
        base::RaiseOutOfMemory();
    char* block = static_cast<char*>(std::calloc(1, byteCount + base::kSizeHeader));
    if (!block)
        base::RaiseOutOfMemory();
    // The header keeps the requested count, not the block size, so Reallocate knows where the new
    // tail starts.
    std::memcpy(block, &byteCount, sizeof byteCount);
    return block + base::kSizeHeader;
}

void LocalAllocator::Free(void* p)
{
    if (p)
        std::free(static_cast<char*>(p) - base::kSizeHeader);
}

void* LocalAllocator::Reallocate(void* p, std::size_t byteCount)
{
    if (!p)
        return Allocate(byteCount);
    if (byteCount == 0) {
        Free(p);
        return nullptr;
    }
    if (byteCount > SIZE_MAX - base::kSizeHeader)
        base::RaiseOutOfMemory();
    char* block = static_cast<char*>(p) - base::kSizeHeader;
    std::size_t old;
    std::memcpy(&old, block, sizeof old);
    char* grown = static_cast<char*>(std::realloc(block, byteCount + base::kSizeHeader));
    if (!grown)
        base::RaiseOutOfMemory();
    // Zeroing the added bytes keeps the calloc guarantee. Example: growing from 10 to 30 bytes
    // clears bytes 10 to 29.
    if (byteCount > old)
        std::memset(grown + base::kSizeHeader + old, 0, byteCount - old);
    std::memcpy(grown, &byteCount, sizeof byteCount);
    return grown + base::kSizeHeader;
}

} // namespace win32
} // namespace rozozerezeda
