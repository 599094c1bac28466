/*
 * Maps the LogLevel constants to the names records print; any other value, such as 0 or 35, prints
 * as ALL.
 */
#include "ulmo/LogLevel.h"

namespace ulmo {

const char16_t* LevelName(std::int32_t level)
{
    switch (level) {
    case kLevelTrace: return u"TRACE";
    case kLevelDebug: return u"DEBUG";
    case kLevelInfo: return u"INFO";
    case kLevelWarn: return u"WARN";
    case kLevelError: return u"ERROR";
    case kLevelFatal: return u"FATAL";
    case kLevelNone: return u"NONE";
    default: return u"ALL";
    }
}

} // namespace ulmo
