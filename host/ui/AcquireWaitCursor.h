#pragma once
#include "PMTypes.h"

/// Shows the host's wait cursor for the lifetime of the object. Objects nest: the cursor shows while any
/// of them lives, in any thread.
class PUBLIC_DECL AcquireWaitCursor
{
public:
    AcquireWaitCursor();
    ~AcquireWaitCursor();
    AcquireWaitCursor(const AcquireWaitCursor&) = delete;
    AcquireWaitCursor& operator=(const AcquireWaitCursor&) = delete;
};

/// What the headless host's cursor shows.
namespace WaitCursor {

/// True while an AcquireWaitCursor lives.
PUBLIC_DECL bool16 IsShown();
/// How often the wait cursor appeared (a nested AcquireWaitCursor does not count) since the process began.
PUBLIC_DECL int32 CountShows();

} // namespace WaitCursor
