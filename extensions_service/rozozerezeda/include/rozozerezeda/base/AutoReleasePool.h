#pragma once
/// Per-thread autorelease pools and the per-thread context record.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {

namespace thread { class Thread; }
namespace base { class IVCAllocator; class AutoReleasePool; }

/// Participant of the per-thread context.
class IVCBase
{
public:
    virtual ~IVCBase();
};

namespace thread {
class TLS
{
public:
    /// What the per-thread context points at: destroyed, or disposed of when its thread exits.
    class Base : public IVCBase
    {
    public:
        virtual void DisposeAtThreadExit() = 0;
    };
};
} // namespace thread

/// One record per thread: the innermost open autorelease pool and the thread's thread::Thread object.
struct ThreadContext
{
    base::AutoReleasePool* pool = nullptr;
    thread::Thread* thread = nullptr;
    /// A closed nested pool kept for the next AcquirePool, so that a pool per request costs no allocation.
    base::AutoReleasePool* sparePool = nullptr;

    /// The calling thread's record, made on first use (the main thread's is a static record).
    static ThreadContext* Current();
    /// The calling thread is the process's main thread.
    static bool IsMainThread();
    /// Cleanup at the exit of a thread that the library started: releases the thread object, destroys the
    /// outermost pool, frees the record and clears the slot. Exceptions are swallowed.
    static void CleanupAtThreadExit() noexcept;
};

namespace base {

class IVCAutoReleasePool : public VCMemory
{
public:
    /// Closes the pool (see base::ClosePool).
    virtual void ClosePool() = 0;
};

/// A pool of autoreleased references, released when the pool drains. Belongs to one thread.
class AutoReleasePool : public IVCAutoReleasePool, public thread::TLS::Base
{
public:
    static constexpr int kChunkSlots = 127;

    explicit AutoReleasePool(AutoReleasePool* parent) noexcept;
    /// Drains the pool and makes its parent the innermost pool.
    ~AutoReleasePool() override;

    void ClosePool() override;
    void DisposeAtThreadExit() override;

    /// Parks the object's reference here (released at once while the pool drains).
    void AddObject(const IVCType* object);
    /// Destroys the pools opened above this one, then releases every object in the order added.
    void Drain() noexcept;

    int32_t Total() const noexcept { return total_; }
    int32_t ChunkCount() const noexcept { return chunkCount_; }
    bool InUse() const noexcept { return inUse_; }
    AutoReleasePool* Parent() const noexcept { return parent_; }

    // Not for the callers of the library: the pools' own bookkeeping.
    void SetInUse(bool inUse) noexcept { inUse_ = inUse; }
    /// A drained pool opened again above the parent.
    void Reopen(AutoReleasePool* parent) noexcept
    {
        parent_ = parent;
        inUse_ = true;
    }

private:
    struct Chunk
    {
        Chunk* next; // the next older chunk
        const IVCType* slots[kChunkSlots];
    };

    int32_t total_ = 0;
    int16_t chunkCount_ = 0;
    bool inUse_ = true;
    Chunk* newest_;
    AutoReleasePool* parent_;
    Chunk first_;
};

/// The thread's innermost pool when it is not in use (then marked in use), otherwise a new pool that
/// becomes the innermost pool.
AutoReleasePool* AcquirePool();
/// A pool with a parent is drained and closed (the thread keeps one such pool for the next AcquirePool);
/// the thread's outermost pool is drained and kept for reuse.
void ClosePool(AutoReleasePool* pool);

/// Acquires a pool for the scope and closes it when the scope ends.
class PoolScope
{
public:
    PoolScope() : pool_(AcquirePool()) {}
    ~PoolScope() { ClosePool(pool_); }
    PoolScope(const PoolScope&) = delete;
    PoolScope& operator=(const PoolScope&) = delete;
    AutoReleasePool* Pool() const noexcept { return pool_; }

private:
    AutoReleasePool* pool_;
};

/// Bytes from the allocator that are freed through it when the calling thread's pool drains.
/// A null allocator raises base::VCNullPtr.
void* AutoreleasedMemory(std::size_t byteCount, IVCAllocator* allocator);

} // namespace base
} // namespace rozozerezeda
