/*
 * Holds a document time as IDTime ticks, takes "now" from the host clock, and streams the ticks as
 * one signed 64-bit value.
 */
#include "GlobalTime.h"

#include "IPMStream.h"

void GlobalTime::CurrentTime()
{
    IDTime now;
    now.CurrentTime();
    fTicks = now.GetTicks();
}

void GlobalTime::ReadWrite(IPMStream* stream)
{
    if (!stream)
        return;
    int64 ticks = static_cast<int64>(fTicks);
    stream->XferInt64(ticks);
    if (stream->IsReading())
        fTicks = static_cast<uint64>(ticks);
}
