/*
 * Keeps a per-thread ThreadContext holding that thread's stack of autorelease pools, a spare pool
 * and its thread object, and implements the pools that hold objects until they are drained. The
 * main thread uses a static record cleaned up at process exit. Any other thread gets a heap
 * record, listed under a mutex, that CleanupAtThreadExit tears down. Pools nest through parent_
 * with ctx->pool as the innermost; AcquirePool and ClosePool push and pop them, reusing a spare
 * pool when one is parked. Draining a pool first deletes the pools opened inside it, then releases
 * its objects chunk by chunk from the newest chunk.
 */
#include "rozozerezeda/base/AutoReleasePool.h"

#include <cstdlib>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "rozozerezeda/base/Allocators.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/Data.h"
#include "rozozerezeda/thread/Thread.h"

namespace rozozerezeda {

IVCBase::~IVCBase() = default;

namespace {

thread_local ThreadContext* tlsContext = nullptr;
ThreadContext mainContext;

/// Records of threads that the library neither started nor is the main thread: they stay for the
/// life of the process.
std::mutex& ForeignMutex()
{
    static std::mutex m;
    return m;
}
std::vector<ThreadContext*>& ForeignRecords()
{
    static auto* records = new std::vector<ThreadContext*>();
    return *records;
}

void CleanupRecord(ThreadContext* ctx) noexcept
{
    try {
        thread::Thread* t = ctx->thread;
        ctx->thread = nullptr;
        Release(t);
    } catch (...) {
    }
    try {
        // Destroy every pool from the innermost out.
        while (base::AutoReleasePool* pool = ctx->pool)
            delete pool;
        base::AutoReleasePool* spare = ctx->sparePool;
        ctx->sparePool = nullptr;
        delete spare;
    } catch (...) {
    }
}

void CleanupMainAtExit() { CleanupRecord(&mainContext); }

// On Linux the main thread's thread id equals the process id.
bool IsMainThreadNow() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

} // namespace

ThreadContext* ThreadContext::Current()
{
    ThreadContext* ctx = tlsContext;
    if (ctx)
        return ctx;
    if (IsMainThreadNow()) {
        // The atexit hook is registered once, the first time the main thread asks for its record.
        static const bool registered = (std::atexit(CleanupMainAtExit), true);
        (void)registered;
        ctx = &mainContext;
    } else {
        // The record is allocated with calloc and constructed in place, matching the std::free in
        // CleanupAtThreadExit.
        ctx = static_cast<ThreadContext*>(std::calloc(1, sizeof(ThreadContext)));
        if (!ctx)
            base::RaiseOutOfMemory();
        new (ctx) ThreadContext();
        std::lock_guard<std::mutex> lock(ForeignMutex());
        ForeignRecords().push_back(ctx);
    }
    tlsContext = ctx;
    return ctx;
}

bool ThreadContext::IsMainThread() { return Current() == &mainContext; }

void ThreadContext::CleanupAtThreadExit() noexcept
{
    ThreadContext* ctx = tlsContext;
    if (!ctx)
        return;
    CleanupRecord(ctx);
    if (ctx != &mainContext) {
        std::lock_guard<std::mutex> lock(ForeignMutex());
        auto& records = ForeignRecords();
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (*it == ctx) {
                records.erase(it);
                break;
            }
        }
        std::free(ctx);
    }
    tlsContext = nullptr;
}

namespace base {

AutoReleasePool::AutoReleasePool(AutoReleasePool* parent) noexcept : newest_(&first_), parent_(parent)
{
    first_.next = nullptr;
}

AutoReleasePool::~AutoReleasePool()
{
    Drain();
    ThreadContext* ctx = ThreadContext::Current();
    if (ctx->pool == this)
        ctx->pool = parent_;
}

void AutoReleasePool::ClosePool() { base::ClosePool(this); }

void AutoReleasePool::DisposeAtThreadExit() { delete this; }

void AutoReleasePool::AddObject(const IVCType* object)
{
    // newest_ is null only while Drain runs. Objects added by releases in progress are therefore
    // released at once, instead of landing in chunks that are being freed.
    if (!newest_) { // draining
        Release(object);
        return;
    }
    // When the newest chunk is full, a malloc'd chunk is linked in front of it, so the chunks run
    // from newest to oldest.
    if (chunkCount_ == kChunkSlots) {
        auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
        if (!chunk)
            RaiseOutOfMemory();
        chunk->next = newest_;
        newest_ = chunk;
        chunkCount_ = 0;
    }
    newest_->slots[chunkCount_++] = object;
    ++total_;
}

void AutoReleasePool::Drain() noexcept
{
    Chunk* chunk = newest_;
    if (!chunk)
        return; // already draining
    newest_ = nullptr;

    ThreadContext* ctx = ThreadContext::Current();
    // Pools opened inside this one are deleted first, innermost out. A current pool whose parent
    // chain does not reach this pool stops the loop.
    while (ctx->pool && ctx->pool != this) {
        AutoReleasePool* inner = ctx->pool;
        bool above = false;
        for (AutoReleasePool* p = inner->parent_; p; p = p->parent_)
            above = above || p == this;
        if (!above)
            break;
        delete inner;
    }

    // Only the newest chunk is partly used; every older chunk holds kChunkSlots objects.
    int count = chunkCount_;
    while (chunk) {
        for (int i = 0; i < count; ++i)
            Release(chunk->slots[i]);
        Chunk* older = chunk->next;
        if (chunk != &first_)
            std::free(chunk);
        chunk = older;
        count = kChunkSlots;
    }
    // The built-in first chunk is kept and reset, so a drained pool can take objects again.
    first_.next = nullptr;
    chunkCount_ = 0;
    total_ = 0;
    newest_ = &first_;
}

AutoReleasePool* AcquirePool()
{
    ThreadContext* ctx = ThreadContext::Current();
    AutoReleasePool* pool = ctx->pool;
    // A current pool that is not in use is handed out again. Otherwise the spare or a new pool
    // nests inside the current one.
    if (pool && !pool->InUse()) {
        pool->SetInUse(true);
        return pool;
    }
    if (AutoReleasePool* spare = ctx->sparePool) {
        ctx->sparePool = nullptr;
        spare->Reopen(pool);
        ctx->pool = spare;
        return spare;
    }
    pool = new AutoReleasePool(pool);
    ctx->pool = pool;
    return pool;
}

void ClosePool(AutoReleasePool* pool)
{
    if (!pool)
        RaiseNullPtr();
    if (pool->Parent()) {
        ThreadContext* ctx = ThreadContext::Current();
        // A current nested pool is drained and parked as the spare when no spare exists and
        // releasing its objects left it current. In every other case it is deleted.
        if (ctx->pool == pool && !ctx->sparePool) {
            pool->Drain();
            if (ctx->pool == pool) {
                ctx->pool = pool->Parent();
                ctx->sparePool = pool;
                return;
            }
        }
        delete pool;
    } else {
        // A root pool is never deleted here. It is drained and marked free, so AcquirePool can
        // hand it out again.
        pool->Drain();
        pool->SetInUse(false);
    }
}

void* AutoreleasedMemory(std::size_t byteCount, IVCAllocator* allocator)
{
    if (!allocator)
        RaiseNullPtr();
    // The cap is INT32_MAX because the DataWrapper takes an int32_t length.
    if (byteCount > INT32_MAX)
        RaiseOutOfMemory();
    void* p = allocator->Allocate(byteCount);
    if (!p && byteCount)
        RaiseOutOfMemory();
    // If wrapping or autoreleasing throws, the block is freed with the same allocator and the
    // exception continues.
    try {
        AutoRelease(data::DataWrapper::Make(p, static_cast<int32_t>(byteCount), allocator));
    } catch (...) {
        allocator->Free(p);
        throw;
    }
    return p;
}

} // namespace base
} // namespace rozozerezeda
