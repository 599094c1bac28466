#include "ulmo/TimedMutex.h"

namespace ulmo {

bool TimedMutex::try_lock_for(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock<std::mutex> state(fState);
    if (!fReleased.wait_until(state, deadline, [this] { return !fHeld; }))
        return false;
    fHeld = true;
    return true;
}

void TimedMutex::unlock()
{
    // Notified under the state lock: a woken waiter may end the owner of this mutex once it holds the lock.
    std::lock_guard<std::mutex> state(fState);
    fHeld = false;
    fReleased.notify_one();
}

} // namespace ulmo
