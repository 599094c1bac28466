/*
 * Gives callers printf-style logging in narrow and wide forms, at fixed or given levels, all
 * passed to the shared LogTargetRegistry under this logger's name. Each variadic entry point
 * starts a va_list and passes its address to LogV or ForV, which dispatch with the logger's four
 * context strings. The ...For variants put caller text in the fourth context slot for a single
 * record, and at warning level or above they require a non-null first detail.
 */
#include "ulmo/Logger.h"

#include "ulmo/LogLevel.h"
#include "ulmo/LogTargetRegistry.h"
#include "ulmo/LogText.h"

namespace ulmo {

// An invalid UTF-8 name becomes empty, so the logger then dispatches under the empty name.
Logger::Logger(const char* name) : fRegistry(LogTargetRegistry::Instance()), fName(FromUtf8(name)) {}

void Logger::SetContext2(const char* text)
{
    // Null or invalid UTF-8 text clears this context slot.
    fContext2 = FromUtf8(text);
}

void Logger::LogV(std::int32_t level, const char* detail1, const char* detail2, const char* format, va_list* args)
{
    // A null format drops the record before any target sees it; null details are passed on as
    // empty strings.
    if (!format)
        return;
    fRegistry.Dispatch(fName, level, fContext1, fContext2, fContext3, fContext4, detail1 ? detail1 : "",
                       detail2 ? detail2 : "", format, args);
}

void Logger::LogV(std::int32_t level, const char16_t* detail1, const char16_t* detail2, const char16_t* format,
                  va_list* args)
{
    if (!format)
        return;
    fRegistry.Dispatch(fName, level, fContext1, fContext2, fContext3, fContext4, detail1 ? detail1 : u"",
                       detail2 ? detail2 : u"", format, args);
}

void Logger::ForV(std::int32_t level, const char* text, const char* detail1, const char* format, va_list* args)
{
    // Drops the record on null text or format, and at warning level or above also on a null first
    // detail; below warning any given detail is discarded.
    if (!text || !format || (level >= kLevelWarn && !detail1))
        return;
    // The text fills the fourth context slot for this record only; fContext4 itself is left
    // unchanged.
    fRegistry.Dispatch(fName, level, fContext1, fContext2, fContext3, FromUtf8(text),
                       level >= kLevelWarn ? detail1 : "", "", format, args);
}

void Logger::ForV(std::int32_t level, const char16_t* text, const char16_t* detail1, const char16_t* format,
                  va_list* args)
{
    if (!text || !format || (level >= kLevelWarn && !detail1))
        return;
    // The wide text is used as given, without the UTF-8 conversion the narrow form needs.
    fRegistry.Dispatch(fName, level, fContext1, fContext2, fContext3, std::u16string(text),
                       level >= kLevelWarn ? detail1 : u"", u"", format, args);
}

// Each variadic entry point collects its arguments and forwards them to LogV or ForV.
#define ULMO_FORWARD(last, call)                                                                               \
    va_list args;                                                                                              \
    va_start(args, last);                                                                                      \
    call;                                                                                                      \
    va_end(args)

// Fixed-level calls below warning pass no details.
void Logger::Trace(const char* format, ...) { ULMO_FORWARD(format, LogV(kLevelTrace, "", "", format, &args)); }
void Logger::Trace(const char16_t* format, ...) { ULMO_FORWARD(format, LogV(kLevelTrace, u"", u"", format, &args)); }
void Logger::Debug(const char* format, ...) { ULMO_FORWARD(format, LogV(kLevelDebug, "", "", format, &args)); }
void Logger::Debug(const char16_t* format, ...) { ULMO_FORWARD(format, LogV(kLevelDebug, u"", u"", format, &args)); }
void Logger::Info(const char* format, ...) { ULMO_FORWARD(format, LogV(kLevelInfo, "", "", format, &args)); }
void Logger::Info(const char16_t* format, ...) { ULMO_FORWARD(format, LogV(kLevelInfo, u"", u"", format, &args)); }

// Warning and above take a first detail; a null one is sent as empty here, whereas WarnFor drops
// the record.
void Logger::Warn(const char* detail1, const char* format, ...)
{
    ULMO_FORWARD(format, LogV(kLevelWarn, detail1, "", format, &args));
}
void Logger::Warn(const char16_t* detail1, const char16_t* format, ...)
{
    ULMO_FORWARD(format, LogV(kLevelWarn, detail1, u"", format, &args));
}
void Logger::Error(const char* detail1, const char* format, ...)
{
    ULMO_FORWARD(format, LogV(kLevelError, detail1, "", format, &args));
}
void Logger::Error(const char16_t* detail1, const char16_t* format, ...)
{
    ULMO_FORWARD(format, LogV(kLevelError, detail1, u"", format, &args));
}
void Logger::Fatal(const char* detail1, const char* format, ...)
{
    ULMO_FORWARD(format, LogV(kLevelFatal, detail1, "", format, &args));
}
void Logger::Fatal(const char16_t* detail1, const char16_t* format, ...)
{
    ULMO_FORWARD(format, LogV(kLevelFatal, detail1, u"", format, &args));
}

// The level is passed through as given, so any value reaches Dispatch.
void Logger::Log(std::int32_t level, const char* detail1, const char* detail2, const char* format, ...)
{
    ULMO_FORWARD(format, LogV(level, detail1, detail2, format, &args));
}
void Logger::Log(std::int32_t level, const char16_t* detail1, const char16_t* detail2, const char16_t* format, ...)
{
    ULMO_FORWARD(format, LogV(level, detail1, detail2, format, &args));
}

// The For variants below warning pass an empty detail, which ForV discards at these levels anyway.
void Logger::TraceFor(const char* text, const char* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelTrace, text, "", format, &args));
}
void Logger::TraceFor(const char16_t* text, const char16_t* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelTrace, text, u"", format, &args));
}
void Logger::DebugFor(const char* text, const char* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelDebug, text, "", format, &args));
}
void Logger::DebugFor(const char16_t* text, const char16_t* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelDebug, text, u"", format, &args));
}
void Logger::InfoFor(const char* text, const char* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelInfo, text, "", format, &args));
}
void Logger::InfoFor(const char16_t* text, const char16_t* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelInfo, text, u"", format, &args));
}
void Logger::WarnFor(const char* text, const char* detail1, const char* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelWarn, text, detail1, format, &args));
}
void Logger::WarnFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelWarn, text, detail1, format, &args));
}
void Logger::ErrorFor(const char* text, const char* detail1, const char* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelError, text, detail1, format, &args));
}
void Logger::ErrorFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelError, text, detail1, format, &args));
}
void Logger::FatalFor(const char* text, const char* detail1, const char* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelFatal, text, detail1, format, &args));
}
void Logger::FatalFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...)
{
    ULMO_FORWARD(format, ForV(kLevelFatal, text, detail1, format, &args));
}

#undef ULMO_FORWARD

} // namespace ulmo
