/*
 * Counts living AcquireWaitCursor objects in gDepth. gShows rises only when the depth goes from 0
 * to 1.
 */
#include "AcquireWaitCursor.h"

#include <atomic>

namespace {

std::atomic<int32> gDepth{0};
std::atomic<int32> gShows{0};

} // namespace

AcquireWaitCursor::AcquireWaitCursor()
{
    if (gDepth.fetch_add(1) == 0)
        gShows.fetch_add(1);
}

AcquireWaitCursor::~AcquireWaitCursor()
{
    gDepth.fetch_sub(1);
}

namespace WaitCursor {

bool16 IsShown()
{
    return gDepth.load() > 0 ? kTrue : kFalse;
}

int32 CountShows()
{
    return gShows.load();
}

} // namespace WaitCursor
