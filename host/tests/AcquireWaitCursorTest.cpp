/*
 * Checks that the wait cursor shows while any AcquireWaitCursor lives, including nested ones, and
 * hides after an exception unwinds the outer one.
 */
#include "AcquireWaitCursor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(AcquireWaitCursor, ShowsWhileAnyHolderLivesAlsoAfterAnException)
{
    EXPECT_FALSE(WaitCursor::IsShown());
    // The test checks only the rise from this baseline, so earlier shows don't matter.
    const int32 shows = WaitCursor::CountShows();
    try {
        AcquireWaitCursor outer;
        EXPECT_TRUE(WaitCursor::IsShown());
        {
            AcquireWaitCursor inner;
            EXPECT_TRUE(WaitCursor::IsShown());
        }
        EXPECT_TRUE(WaitCursor::IsShown()) << "the outer holder still lives";
        // Leaving by a throw makes the outer holder's destructor run during unwinding.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(WaitCursor::IsShown());
    EXPECT_EQ(WaitCursor::CountShows(), shows + 1) << "a nested holder does not show it again";
}

} // namespace
