#pragma once
#include "PMTypes.h"

/// A point in time of the host: 100-nanosecond units since 1 January 1601, UTC. The parts of a time
/// (GetTime, SetTime) are those of the local time zone.
class PUBLIC_DECL IDTime
{
public:
    IDTime() = default;
    explicit IDTime(uint64 ticks) : fTicks(ticks) {}

    /// The host clock: the real time, or the time a test has set (HostClock).
    void CurrentTime();
    /// Splits the time into local year, month (1-12), day, hour, minute and second.
    void GetTime(int32* year, int32* month, int32* day, int32* hour, int32* minute, int32* second) const;
    /// Sets the time from local parts (the milliseconds become 0); false when they give no time.
    bool SetTime(int32 year, int32 month, int32 day, int32 hour, int32 minute, int32 second);

    uint64 GetTicks() const { return fTicks; }
    void SetTicks(uint64 ticks) { fTicks = ticks; }

    /// Conversions to and from seconds since 1 January 1970, UTC.
    static IDTime FromUnixSeconds(int64 seconds, uint32 nanoseconds = 0);
    int64 ToUnixSeconds() const;

    friend uint64 operator-(const IDTime& a, const IDTime& b) { return a.fTicks - b.fTicks; }
    friend bool operator==(const IDTime& a, const IDTime& b) { return a.fTicks == b.fTicks; }
    friend bool operator<(const IDTime& a, const IDTime& b) { return a.fTicks < b.fTicks; }

private:
    uint64 fTicks = 0;
};

/// Ticks per millisecond and per second.
constexpr uint64 kIDTimeTicksPerMs = 10000;
constexpr uint64 kIDTimeTicksPerSecond = 10000000;

/// The host clock that IDTime::CurrentTime reads. Tests fix it to a time or move it forward.
namespace HostClock {
/// From now on CurrentTime answers this time (until Advance or Release).
PUBLIC_DECL void Fix(const IDTime& t);
/// Moves a fixed clock forward by the given ticks.
PUBLIC_DECL void Advance(uint64 ticks);
/// Back to the real clock.
PUBLIC_DECL void Release();
PUBLIC_DECL bool IsFixed();
} // namespace HostClock
