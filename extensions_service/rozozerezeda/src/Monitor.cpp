/*
 * Gives each object its own recursive monitor with enter, exit, wait and notify-all, built on
 * records kept in one process-wide linked list that a spin lock guards. Enter binds the object to
 * a record: one already bound to it, else the first free one, else a new one. It then takes that
 * record's recursive lock. Exit releases one level and unbinds the record when its last user
 * leaves, so the record can serve another object. Wait gives up every level and sleeps until
 * NotifyAll bumps the generation, then takes back the same depth. The record returned by Enter is
 * the handle every other call needs, and each Enter is paired with one Exit on that record.
 */
#include "rozozerezeda/thread/Monitor.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sched.h>

#include "rozozerezeda/base/Exceptions.h"

namespace rozozerezeda {
namespace thread {

void SpinLock::Lock() noexcept
{
    // Test-and-test-and-set: the exchange claims the word, and while another thread holds it the
    // inner loop only reads it, so waiters do not keep writing the shared cache line until it
    // reads 0.
    while (word_.exchange(1, std::memory_order_acquire) == 1) {
        int rounds = 0;
        while (word_.load(std::memory_order_relaxed) != 0) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            // rounds is not reset inside the inner loop, so after 32 spins every further round
            // yields the CPU.
            if (++rounds > 32)
                ::sched_yield();
        }
    }
}

/// One record per object being synchronised on: a recursive lock with a notify-all generation.
struct MonitorRecord
{
    MonitorRecord* next = nullptr;
    const void* owner = nullptr; // the object; null while free
    // Guarded by the list's spin lock, not by mutex; all fields below are guarded by mutex.
    int32_t users = 0;           // threads inside or waiting

    std::mutex mutex;
    std::condition_variable lockFree;
    std::condition_variable notified;
    pthread_t holder{};
    bool held = false;
    int32_t depth = 0;
    int32_t waiters = 0;
    uint64_t generation = 0;

    // Reentrant: if the calling thread already holds the record, it only adds levels. Otherwise it
    // waits for held to clear and starts at levels, which lets Wait restore a depth of, say, 3 in
    // one step.
    void Acquire(std::unique_lock<std::mutex>& lock, int32_t levels)
    {
        const pthread_t self = ::pthread_self();
        if (held && ::pthread_equal(holder, self)) {
            depth += levels;
            return;
        }
        lockFree.wait(lock, [&] { return !held; });
        held = true;
        holder = self;
        depth = levels;
    }
};

namespace {
struct MonitorList
{
    SpinLock lock;
    MonitorRecord* head = nullptr;
    MonitorList()
    {
        // Five records are made up front so the first few monitors need no allocation under the
        // spin lock.
        for (int i = 0; i < 5; ++i) {
            auto* r = new MonitorRecord();
            r->next = head;
            head = r;
        }
    }
};
MonitorList& List()
{
    static MonitorList* list = new MonitorList(); // lives for the whole process
    return *list;
}
} // namespace

MonitorRecord* IVCMonitor::Enter(const void* object) noexcept
{
    if (!object)
        return nullptr;
    try {
        MonitorList& list = List();
        MonitorRecord* record = nullptr;
        {
            // Binding the record and counting the user before the spin lock is released keeps
            // another thread from reusing it for a different object in between.
            SpinGuard guard(list.lock);
            MonitorRecord* free = nullptr;
            for (MonitorRecord* r = list.head; r; r = r->next) {
                if (r->owner == object) {
                    record = r;
                    break;
                }
                if (!free && !r->owner)
                    free = r;
            }
            if (!record)
                record = free;
            // Records are never freed, so the list only grows to the most objects ever locked at
            // once.
            if (!record) {
                record = new MonitorRecord();
                record->next = list.head;
                list.head = record;
            }
            record->owner = object;
            ++record->users;
        }
        // The record's mutex is taken only after the spin lock is dropped, because Acquire may
        // block.
        std::unique_lock<std::mutex> lock(record->mutex);
        record->Acquire(lock, 1);
        return record;
    } catch (...) {
        base::FatalException("rozozerezeda::thread::IVCMonitor::Enter");
    }
}

void IVCMonitor::Exit(MonitorRecord* record) noexcept
{
    if (!record)
        return;
    {
        SpinGuard guard(List().lock);
        // The last user out clears owner, which makes the record free for Enter's search.
        if (--record->users == 0)
            record->owner = nullptr;
    }
    std::unique_lock<std::mutex> lock(record->mutex);
    if (--record->depth == 0) {
        record->held = false;
        // Unlocking before notify_one lets the woken thread take the mutex at once.
        lock.unlock();
        record->lockFree.notify_one();
    }
}

void IVCMonitor::Wait(MonitorRecord* record) noexcept
{
    if (!record)
        return;
    try {
        std::unique_lock<std::mutex> lock(record->mutex);
        // Wait releases every level, not just one; levels remembers the depth for the re-acquire.
        const int32_t levels = record->depth;
        ++record->waiters;
        record->held = false;
        record->depth = 0;
        record->lockFree.notify_one();
        // The generation is read under the same mutex NotifyAll uses, so only a notify after this
        // point ends the wait, and spurious wake-ups go back to sleep.
        const uint64_t generation = record->generation;
        record->notified.wait(lock, [&] { return record->generation != generation; });
        --record->waiters;
        record->Acquire(lock, levels);
    } catch (...) {
        base::FatalException("rozozerezeda::thread::VCSynchronized::Wait");
    }
}

void IVCMonitor::NotifyAll(MonitorRecord* record) noexcept
{
    if (!record)
        return;
    try {
        std::unique_lock<std::mutex> lock(record->mutex);
        // With no waiters the generation stays the same and nobody is woken.
        if (record->waiters > 0) {
            ++record->generation;
            record->notified.notify_all();
        }
    } catch (...) {
        base::FatalException("rozozerezeda::thread::VCSynchronized::NotifyAll");
    }
}

// Counts records currently bound to an object, which may be fewer than the records in the list.
int32_t IVCMonitor::BoundRecordCount() noexcept
{
    MonitorList& list = List();
    SpinGuard guard(list.lock);
    int32_t n = 0;
    for (MonitorRecord* r = list.head; r; r = r->next)
        n += r->owner != nullptr;
    return n;
}

} // namespace thread
} // namespace rozozerezeda
