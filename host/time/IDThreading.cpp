/*
 * Gives each thread a context number on its first call, counted from 1 by a shared atomic.
 * Per-thread test overrides are kept in thread_local state.
 */
#include "IDThreading.h"

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Counting starts at 1, so 0 can mean "not yet numbered" in ContextState.
std::atomic<uint32> gNextContext{1};

struct ContextState
{
    uint32 own = 0;
    uint32 assigned = 0;
    int8 mainOverride = -1; // -1: none, 0: not main, 1: main
};

ContextState& State()
{
    thread_local ContextState state;
    return state;
}

} // namespace

namespace IDThreading {

uint32 CurrentExecutionContextId()
{
    ContextState& s = State();
    // An assigned number hides the thread's own number, and setting it back to 0 shows the own
    // number again.
    if (s.assigned)
        return s.assigned;
    if (!s.own)
        s.own = gNextContext.fetch_add(1);
    return s.own;
}

bool16 IsMainThreadDomain()
{
    const ContextState& s = State();
    if (s.mainOverride >= 0)
        return s.mainOverride ? kTrue : kFalse;
    // On Linux only the process's initial thread has a thread ID equal to the process ID.
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid() ? kTrue : kFalse;
}

void SetCurrentExecutionContextId(uint32 id)
{
    State().assigned = id;
}

void SetMainThreadDomain(bool16 isMain)
{
    State().mainOverride = isMain ? 1 : 0;
}

void ClearMainThreadDomain()
{
    State().mainOverride = -1;
}

} // namespace IDThreading
