/*
 * Counts beeps in an atomic counter instead of sounding them; the count is zeroed when the host
 * stops.
 */
#include "SystemBeep.h"

#include "Host.h"

#include <atomic>

namespace {

std::atomic<int32> gBeeps{0};

const bool gHooked = Host::AddStopHook(&SystemBeepRecord::Reset);

} // namespace

void SystemBeep()
{
    ++gBeeps;
}

namespace SystemBeepRecord {

int32 Count()
{
    return gBeeps.load();
}

void Reset()
{
    gBeeps = 0;
}

} // namespace SystemBeepRecord
