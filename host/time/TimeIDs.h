#pragma once
#include "IDs.h"

/// IDs of the host's time, thread and session-datum area.
enum : uint32 {
    // Interfaces
    IID_IINTDATA = 0x300,

    // Implementations
    kIntDataImpl = 0x300,
};
