/*
 * Supplies the time used for stamps, rotations and purges: an atomically swappable function, or
 * otherwise CLOCK_REALTIME in milliseconds.
 */
#include "ulmo/LogClock.h"

#include <atomic>
#include <ctime>

namespace ulmo {
namespace {

std::atomic<NowFunction> gNow{nullptr};

} // namespace

std::int64_t NowMilliseconds()
{
    if (NowFunction now = gNow.load())
        return now();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SetNowFunction(NowFunction now)
{
    gNow.store(now);
}

} // namespace ulmo
