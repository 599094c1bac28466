#pragma once
#include "IDTime.h"

class IPMStream;

/// A moment as documents store it: 100-nanosecond ticks since 1 January 1601, UTC (the count of IDTime).
/// 0 means no time: a new GlobalTime holds none.
class PUBLIC_DECL GlobalTime
{
public:
    GlobalTime() = default;
    explicit GlobalTime(uint64 ticks) : fTicks(ticks) {}
    explicit GlobalTime(const IDTime& t) : fTicks(t.GetTicks()) {}

    /// Sets the time to now on the host clock (the real time, or the time a test has fixed: HostClock).
    void CurrentTime();
    /// Whether a time is held (not 0).
    bool16 IsValid() const { return fTicks != 0; }
    uint64 GetTime() const { return fTicks; }
    void SetTime(uint64 ticks) { fTicks = ticks; }
    IDTime ToIDTime() const { return IDTime(fTicks); }

    /// Reads or writes the time through a stream: the ticks as one 64-bit integer.
    void ReadWrite(IPMStream* stream);

    friend bool operator==(const GlobalTime& a, const GlobalTime& b) { return a.fTicks == b.fTicks; }
    friend bool operator!=(const GlobalTime& a, const GlobalTime& b) { return a.fTicks != b.fTicks; }
    friend bool operator<(const GlobalTime& a, const GlobalTime& b) { return a.fTicks < b.fTicks; }
    friend bool operator>(const GlobalTime& a, const GlobalTime& b) { return b < a; }
    friend bool operator<=(const GlobalTime& a, const GlobalTime& b) { return !(b < a); }
    friend bool operator>=(const GlobalTime& a, const GlobalTime& b) { return !(a < b); }

private:
    uint64 fTicks = 0;
};
