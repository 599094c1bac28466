#pragma once
/// Per-object monitors (recursive mutual exclusion with wait and notify-all) and the spin lock.
#include <atomic>
#include <cstdint>

namespace rozozerezeda {
namespace thread {

/// A lock word taken by exchange; spins with a pause and yields after 32 rounds.
class SpinLock
{
public:
    void Lock() noexcept;
    void Unlock() noexcept { word_.exchange(0, std::memory_order_release); }

private:
    std::atomic<int32_t> word_{0};
};

class SpinGuard
{
public:
    explicit SpinGuard(SpinLock& lock) noexcept : lock_(lock) { lock_.Lock(); }
    ~SpinGuard() { lock_.Unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
};

struct MonitorRecord;

/// The monitor operations on any object address.
class IVCMonitor
{
public:
    /// Binds a record to the object (null: no record, nothing locked) and enters it, recursively for the
    /// same thread. Failures are fatal ("rozozerezeda::thread::IVCMonitor::Enter").
    static MonitorRecord* Enter(const void* object) noexcept;
    /// Leaves the monitor; the record is free again when nobody is inside or waiting.
    static void Exit(MonitorRecord* record) noexcept;
    /// Inside the monitor: leaves it completely, waits for NotifyAll, and enters it again as deep as before.
    static void Wait(MonitorRecord* record) noexcept;
    /// Wakes every thread waiting in the monitor.
    static void NotifyAll(MonitorRecord* record) noexcept;
    /// Number of records currently bound to an object (for diagnostics and tests).
    static int32_t BoundRecordCount() noexcept;
};

/// A synchronised block: enters the object's monitor when made and leaves it when it ends, also when an
/// exception leaves the block.
class VCSynchronized
{
public:
    explicit VCSynchronized(const void* object) noexcept : record_(IVCMonitor::Enter(object)) {}
    ~VCSynchronized() { IVCMonitor::Exit(record_); }
    VCSynchronized(const VCSynchronized&) = delete;
    VCSynchronized& operator=(const VCSynchronized&) = delete;
    void Wait() noexcept { IVCMonitor::Wait(record_); }
    void NotifyAll() noexcept { IVCMonitor::NotifyAll(record_); }

private:
    MonitorRecord* record_;
};

} // namespace thread
} // namespace rozozerezeda
