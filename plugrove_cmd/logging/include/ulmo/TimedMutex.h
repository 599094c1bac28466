#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ulmo {

/// A mutex whose lock gives up after a wait on the steady clock, as std::timed_mutex's try_lock_for does.
/// It is made of a plain mutex and a condition variable so that thread checkers see every lock and unlock:
/// std::timed_mutex waits through pthread_mutex_clocklock, which ThreadSanitizer does not intercept.
class TimedMutex
{
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    /// Waits at most `wait` for the lock; true once the caller holds it.
    bool try_lock_for(std::chrono::milliseconds wait);
    /// Releases the lock that the caller holds and wakes one waiter.
    void unlock();

private:
    std::mutex fState;
    std::condition_variable fReleased;
    bool fHeld = false;
};

} // namespace ulmo
