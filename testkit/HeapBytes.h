#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PAGEMONT_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PAGEMONT_HEAP_OF_SANITIZER 1
#endif
#endif

#ifdef PAGEMONT_HEAP_OF_SANITIZER
// The sanitizer runtime's count (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testkit {

/// The bytes of the blocks the program's heap has handed out and not taken back: the sanitizer's allocator's
/// count in a sanitized build, else glibc's (which also counts the few freed blocks its per-thread cache
/// holds, a bounded amount). The difference across an operation is what it keeps or frees.
inline size_t HeapBytesInUse()
{
#ifdef PAGEMONT_HEAP_OF_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace testkit
