/*
 * Tests ErrorLineLimiter built with a 10-second interval and a callback that records each reported
 * count as "kind count seconds". Times are a fixed start plus an offset, so each step is
 * deterministic. A kind's first line is written; later lines in its interval are only counted; at
 * the interval's end the count is reported and a new interval starts, and a quiet interval ends
 * the kind, so its next line is written again. report returns the milliseconds to wait or -1, and
 * reportAll reports at once.
 */
#include "ErrorLineLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Clock = ErrorLineLimiter::Clock;

class ErrorLineLimiterTest : public ::testing::Test
{
protected:
    Clock::time_point at(double seconds) const
    {
        // duration_cast truncates the offset to the clock's ticks.
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    const Clock::time_point start = Clock::now();
    std::vector<std::string> counts;
    ErrorLineLimiter limiter{10.0, [this](const std::string& kind, int64_t count, double seconds) {
                                 counts.push_back(kind + " " + std::to_string(count) + " " +
                                                  std::to_string(static_cast<int>(seconds)));
                             }};
};

TEST_F(ErrorLineLimiterTest, OneLineThenACountPerIntervalWhileTheyGoOn)
{
    struct Step
    {
        double second;
        const char* kind;
        bool written;
    };
    const Step steps[] = {
        {0.0, "bad", true},   {0.1, "bad", false},  {0.2, "gone", true},  {5.0, "bad", false},
        {9.9, "gone", false}, {10.5, "bad", false}, // both counts went out first; a new interval runs
        {21.0, "gone", true},                       // its interval was quiet and has ended
        {32.0, "bad", true},                        // the same, one interval later
    };
    for (const Step& step : steps)
        EXPECT_EQ(limiter.admit(step.kind, at(step.second)), step.written) << step.second << " " << step.kind;
    EXPECT_EQ(counts, (std::vector<std::string>{"bad 2 10", "gone 1 10", "bad 1 10"}));
}

TEST_F(ErrorLineLimiterTest, ReportAnswersTheWaitAndWritesWhatIsDue)
{
    EXPECT_EQ(limiter.report(at(0.0)), -1);
    bool started = false;
    EXPECT_TRUE(limiter.admit("bad", at(0.0), &started));
    EXPECT_TRUE(started);
    EXPECT_FALSE(limiter.admit("bad", at(1.0), &started));
    EXPECT_FALSE(started);
    // The interval began at 0 and lasts 10 seconds, so at 4.0 about 6000 ms remain; one
    // millisecond either way allows for rounding.
    const int wait = limiter.report(at(4.0));
    EXPECT_GE(wait, 5999);
    EXPECT_LE(wait, 6001);
    EXPECT_TRUE(counts.empty());
    EXPECT_GT(limiter.report(at(10.0)), 0); // the count goes out and a new interval runs
    EXPECT_EQ(counts, std::vector<std::string>{"bad 1 10"});
    EXPECT_EQ(limiter.report(at(20.0)), -1); // nothing counted: it ends
    EXPECT_TRUE(limiter.admit("bad", at(20.0)));

    EXPECT_FALSE(limiter.admit("bad", at(21.0)));
    limiter.reportAll();
    EXPECT_EQ(counts, (std::vector<std::string>{"bad 1 10", "bad 1 10"}));
    EXPECT_TRUE(limiter.admit("bad", at(22.0)));
}

TEST_F(ErrorLineLimiterTest, KindsBeyondTheLimitShareOne)
{
    for (std::size_t i = 0; i < ErrorLineLimiter::kMaxKinds; ++i)
        EXPECT_TRUE(limiter.admit("kind" + std::to_string(i), at(0.0)));
    // Once kMaxKinds kinds are held, any new kind falls into one shared slot reported as "other":
    // its first line is written, the next is counted, and kind0 is still counted in its own slot.
    EXPECT_TRUE(limiter.admit("first beyond", at(0.0)));
    EXPECT_FALSE(limiter.admit("second beyond", at(0.0)));
    EXPECT_FALSE(limiter.admit("kind0", at(0.0)));
    limiter.reportAll();
    EXPECT_EQ(counts, (std::vector<std::string>{"kind0 1 10", "other 1 10"}));
}

} // namespace
