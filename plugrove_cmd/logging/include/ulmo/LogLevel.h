#pragma once
#include <cstdint>

namespace ulmo {

/// Record levels; a record is written when its level is at least the target's threshold.
enum LogLevel : std::int32_t
{
    kLevelTrace = 10,
    kLevelDebug = 20,
    kLevelInfo = 30,
    kLevelWarn = 40,
    kLevelError = 50,
    kLevelFatal = 60,
    kLevelNone = 70
};

/// The name a record prints for a level: "TRACE" ... "NONE", "ALL" for any other value.
const char16_t* LevelName(std::int32_t level);

} // namespace ulmo
