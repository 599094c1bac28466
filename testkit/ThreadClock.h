#pragma once
#include <ctime>

namespace testkit {

/// The CPU time of this thread, in seconds: what a benchmark's edits cost when they run on it alone,
/// whatever other work keeps a busy machine's cores.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace testkit
