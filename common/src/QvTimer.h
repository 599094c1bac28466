#pragma once
#include "IDTime.h"

#include <string>

/// Measures a piece of work and writes a profile line (area "Profile_" + name, level 7) when it took at
/// least a threshold. Timers nest: each knows its depth among the session's live timers (the session's
/// datum IID_IQVTIMERDEPTH) and carries a random id that tells its lines apart.
class QvTimer
{
public:
    explicit QvTimer(const char* name);
    QvTimer(const QvTimer& other) = default;
    QvTimer& operator=(const QvTimer& other) = default;
    virtual ~QvTimer();

    /// Starts again from the other timer's start, or from now.
    void Restart(const QvTimer* other = nullptr);
    /// Milliseconds since the start.
    uint32 GetElapsedMs() const;
    /// Writes the profile line when at least thresholdMs have passed. Does not restart.
    void Report(const char* message, uint32 thresholdMs) const;

    int32 GetDepth() const { return fDepth; }
    int32 GetId() const { return fId; }

private:
    IDTime fStart;
    int32 fDepth;
    int32 fId;
    std::string fName;
};
