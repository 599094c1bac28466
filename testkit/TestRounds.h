#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace testkit {

/// How many rounds a randomized or race test runs: at least `minimum`, then more until `seconds` have passed,
/// so that it takes seconds whatever the machine's load. The environment variable `longRuns` names, when set
/// to n (never in CI), runs exactly n rounds instead, for long runs by hand.
class TestRounds
{
public:
    TestRounds(int minimum, double seconds, const char* longRuns)
        : fMinimum(minimum),
          fEnd(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))),
          fAsked(Asked(longRuns))
    {
    }

    /// The rounds the variable asks for; 0 when it is not set or asks for none.
    static int Asked(const char* longRuns)
    {
        const char* rounds = std::getenv(longRuns);
        return rounds ? std::max(0, std::atoi(rounds)) : 0;
    }

    /// Whether another round runs after `done` rounds.
    bool More(int done) const
    {
        if (fAsked > 0)
            return done < fAsked;
        return done < fMinimum || std::chrono::steady_clock::now() < fEnd;
    }

private:
    int fMinimum;
    std::chrono::steady_clock::time_point fEnd;
    int fAsked;
};

} // namespace testkit
