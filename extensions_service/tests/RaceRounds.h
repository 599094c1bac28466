#pragma once
#include "TestRounds.h"

/// The rounds of the service's race tests. KORVANE_SERVICE_LONG_RACES=<n> (never set in CI) runs n rounds
/// instead, for long runs by hand.
class RaceRounds : public testkit::TestRounds
{
public:
    static constexpr const char* kLongRaces = "KORVANE_SERVICE_LONG_RACES";

    RaceRounds(int minimum, double seconds) : TestRounds(minimum, seconds, kLongRaces) {}
    /// The rounds KORVANE_SERVICE_LONG_RACES asks for; 0 when it is not set. Tests too long for CI in some
    /// builds run there only when it is set.
    static int longRounds() { return Asked(kLongRaces); }
};
