/*
 * Keeps one interval per kind in a mutex-guarded map: admit opens intervals or counts into them,
 * report flushes the ended ones through the writer and says when to call again, and reportAll
 * flushes the rest.
 */
#include "ErrorLineLimiter.h"

#include <algorithm>
#include <utility>

// Negative lengths become 0; the cap of 1e6 seconds bounds the later conversion to clock ticks.
ErrorLineLimiter::ErrorLineLimiter(double intervalSeconds, CountWriter writer)
    : fSeconds(std::min(std::max(intervalSeconds, 0.0), 1e6)), fWriter(std::move(writer))
{
}

ErrorLineLimiter::Clock::duration ErrorLineLimiter::intervalLength() const
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fSeconds));
}

bool ErrorLineLimiter::admit(const std::string& kind, Clock::time_point now, bool* started)
{
    // Runs before this method takes the lock, because report takes the lock itself, so an ended
    // interval is flushed before this line is judged.
    report(now);
    std::lock_guard<std::mutex> lock(fMutex);
    const bool known = fIntervals.count(kind) != 0;
    // With 32 kinds running, a new kind falls under "other"; a kind that is already running keeps
    // its own key.
    const std::string key = known || fIntervals.size() < kMaxKinds ? kind : std::string("other");
    auto running = fIntervals.find(key);
    if (started)
        *started = running == fIntervals.end();
    if (running != fIntervals.end())
    {
        ++running->second.counted;
        return false;
    }
    fIntervals[key].end = now + intervalLength();
    return true;
}

int ErrorLineLimiter::report(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(fMutex);
    Clock::duration next = Clock::duration::max();
    for (auto it = fIntervals.begin(); it != fIntervals.end();)
    {
        Interval& interval = it->second;
        if (now >= interval.end)
        {
            // An interval that counted nothing is dropped, so the next line of its kind is
            // admitted at once.
            if (interval.counted == 0)
            {
                it = fIntervals.erase(it);
                continue;
            }
            fWriter(it->first, interval.counted, fSeconds);
            interval.counted = 0;
            interval.end = now + intervalLength();
        }
        next = std::min(next, interval.end - now);
        ++it;
    }
    if (next == Clock::duration::max())
        return -1;
    // Adds one millisecond to the truncated wait: 1.5 ms left gives 2, so the interval has ended
    // when the caller comes back.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next).count() + 1);
}

void ErrorLineLimiter::reportAll()
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (const auto& [kind, interval] : fIntervals)
        if (interval.counted > 0)
            fWriter(kind, interval.counted, fSeconds);
    fIntervals.clear();
}
