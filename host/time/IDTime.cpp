/*
 * Converts between host ticks and Unix seconds and reads the real-time clock. Test code can swap
 * that clock for a fixed one through HostClock, and the fixed ticks and flag are shared by all
 * threads.
 */
#include "IDTime.h"

#include <atomic>
#include <ctime>

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64 kEpochDifference = 11644473600LL;

std::atomic<bool> gFixed{false};
std::atomic<uint64> gFixedTicks{0};

} // namespace

IDTime IDTime::FromUnixSeconds(int64 seconds, uint32 nanoseconds)
{
    // Adds the seconds between 1601 and 1970, scales to ticks, and drops nanoseconds below 100.
    // Seconds 0 with 250 ns gives 116444736000000002 ticks.
    return IDTime(static_cast<uint64>(seconds + kEpochDifference) * kIDTimeTicksPerSecond + nanoseconds / 100);
}

int64 IDTime::ToUnixSeconds() const
{
    return static_cast<int64>(fTicks / kIDTimeTicksPerSecond) - kEpochDifference;
}

void IDTime::CurrentTime()
{
    // While the clock is fixed, every thread reads the same ticks, moved only by Advance.
    if (gFixed.load(std::memory_order_acquire)) {
        fTicks = gFixedTicks.load(std::memory_order_acquire);
        return;
    }
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *this = FromUnixSeconds(ts.tv_sec, static_cast<uint32>(ts.tv_nsec));
}

void IDTime::GetTime(int32* year, int32* month, int32* day, int32* hour, int32* minute, int32* second) const
{
    // Whole seconds only, split in the local time zone.
    const time_t t = static_cast<time_t>(ToUnixSeconds());
    tm parts{};
    localtime_r(&t, &parts);
    if (year)
        *year = parts.tm_year + 1900;
    if (month)
        *month = parts.tm_mon + 1;
    if (day)
        *day = parts.tm_mday;
    if (hour)
        *hour = parts.tm_hour;
    if (minute)
        *minute = parts.tm_min;
    if (second)
        *second = parts.tm_sec;
}

bool IDTime::SetTime(int32 year, int32 month, int32 day, int32 hour, int32 minute, int32 second)
{
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving time applies.
    parts.tm_isdst = -1;
    const time_t t = mktime(&parts);
    // -1 is both mktime's error value and a real second near 1970, so on 31 December 1969 it is
    // accepted as a time.
    if (t == static_cast<time_t>(-1) && !(year == 1969 && month == 12 && day == 31))
        return false;
    *this = FromUnixSeconds(static_cast<int64>(t));
    return true;
}

namespace HostClock {

void Fix(const IDTime& t)
{
    gFixedTicks.store(t.GetTicks(), std::memory_order_release);
    // Ticks are stored before the flag, so a reader that sees the flag also sees the new ticks.
    gFixed.store(true, std::memory_order_release);
}

void Advance(uint64 ticks)
{
    // While released, this changes only the stored ticks, which the next Fix overwrites.
    gFixedTicks.fetch_add(ticks, std::memory_order_acq_rel);
}

void Release()
{
    gFixed.store(false, std::memory_order_release);
}

bool IsFixed()
{
    return gFixed.load(std::memory_order_acquire);
}

} // namespace HostClock
