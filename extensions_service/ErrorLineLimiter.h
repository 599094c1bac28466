#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

/// Bounds repeated lines on standard error: per kind of line, the first one of an interval is written as
/// it is; further ones within the interval are only counted, and once the interval has ended the count
/// goes out as one line and a new interval begins; an interval in which nothing was counted ends
/// quietly, so that the next line of its kind is written again. At most kMaxKinds kinds are told apart;
/// lines of further kinds share the kind "other". Safe from any thread.
class ErrorLineLimiter
{
public:
    using Clock = std::chrono::steady_clock;
    /// Writes the line for `count` lines of `kind` that were held back in the last interval.
    using CountWriter = std::function<void(const std::string& kind, int64_t count, double intervalSeconds)>;

    static constexpr std::size_t kMaxKinds = 32;

    ErrorLineLimiter(double intervalSeconds, CountWriter writer);

    /// Whether the line of this kind is written now (the first of its interval); otherwise it is counted.
    /// `started`, when given, is set when this line began a new interval.
    bool admit(const std::string& kind, Clock::time_point now = Clock::now(), bool* started = nullptr);
    /// Writes the counts of the intervals that have ended by `now`; answers the milliseconds until the
    /// next interval ends, -1 when none runs.
    int report(Clock::time_point now = Clock::now());
    /// Writes every count held back so far and ends every interval (at shutdown).
    void reportAll();

private:
    struct Interval
    {
        Clock::time_point end;
        int64_t counted = 0;
    };
    Clock::duration intervalLength() const;

    const double fSeconds;
    const CountWriter fWriter;
    std::mutex fMutex;
    std::map<std::string, Interval> fIntervals;
};
