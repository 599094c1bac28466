#pragma once
#include <cstdint>

namespace ulmo {

/// Milliseconds since 1970-01-01 UTC, as the records, rotations and purges see them.
using NowFunction = std::int64_t (*)();

/// The current time: the system clock unless a clock was set with SetNowFunction.
std::int64_t NowMilliseconds();

/// Replaces the clock (tests); nullptr restores the system clock.
void SetNowFunction(NowFunction now);

} // namespace ulmo
