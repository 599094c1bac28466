#pragma once
#include <chrono>
#include <cstdlib>

/// How many rounds a race test runs: at least `minimum`, then more until `seconds` have passed, so that it
/// takes seconds whatever the machine's load. KORVANE_SERVICE_LONG_RACES=<n> (never set in CI) runs n
/// rounds instead, for long runs by hand.
class RaceRounds
{
public:
    RaceRounds(int minimum, double seconds)
        : fMinimum(minimum),
          fEnd(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)))
    {
        fLong = longRounds();
    }
    /// The rounds KORVANE_SERVICE_LONG_RACES asks for; 0 when it is not set. Tests too long for CI in some
    /// builds run there only when it is set.
    static int longRounds()
    {
        const char* rounds = std::getenv("KORVANE_SERVICE_LONG_RACES");
        return rounds ? std::atoi(rounds) : 0;
    }
    /// Whether another round runs after `done` rounds.
    bool more(int done) const
    {
        if (fLong > 0)
            return done < fLong;
        return done < fMinimum || std::chrono::steady_clock::now() < fEnd;
    }

private:
    int fMinimum;
    std::chrono::steady_clock::time_point fEnd;
    int fLong = 0;
};
