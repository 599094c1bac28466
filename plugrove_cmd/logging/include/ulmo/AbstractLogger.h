#pragma once
#include <cstdarg>
#include <cstdint>

#define ULMO_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

namespace ulmo {

/// The entry points of a logger. Narrow forms take UTF-8 texts, wide forms UTF-16 texts.
/// A null format writes nothing; a null detail counts as empty.
/// Loggers live until the process ends and are never deleted through this interface.
class AbstractLogger
{
public:
    virtual void Trace(const char* format, ...) ULMO_PRINTF(2, 3) = 0;
    virtual void Trace(const char16_t* format, ...) = 0;
    virtual void Debug(const char* format, ...) ULMO_PRINTF(2, 3) = 0;
    virtual void Debug(const char16_t* format, ...) = 0;
    virtual void Info(const char* format, ...) ULMO_PRINTF(2, 3) = 0;
    virtual void Info(const char16_t* format, ...) = 0;
    virtual void Warn(const char* detail1, const char* format, ...) ULMO_PRINTF(3, 4) = 0;
    virtual void Warn(const char16_t* detail1, const char16_t* format, ...) = 0;
    virtual void Error(const char* detail1, const char* format, ...) ULMO_PRINTF(3, 4) = 0;
    virtual void Error(const char16_t* detail1, const char16_t* format, ...) = 0;
    virtual void Fatal(const char* detail1, const char* format, ...) ULMO_PRINTF(3, 4) = 0;
    virtual void Fatal(const char16_t* detail1, const char16_t* format, ...) = 0;
    virtual void Log(std::int32_t level, const char* detail1, const char* detail2, const char* format, ...)
        ULMO_PRINTF(5, 6) = 0;
    virtual void Log(std::int32_t level, const char16_t* detail1, const char16_t* detail2, const char16_t* format,
                     ...) = 0;
    /// args null: the format is the message as it stands (a "%" in it stays).
    virtual void LogV(std::int32_t level, const char* detail1, const char* detail2, const char* format,
                      va_list* args) = 0;
    virtual void LogV(std::int32_t level, const char16_t* detail1, const char16_t* detail2,
                      const char16_t* format, va_list* args) = 0;
    /// The "For" forms put text in place of context text 4 and write nothing when text, format or
    /// (WARN and above) detail 1 is null.
    virtual void TraceFor(const char* text, const char* format, ...) ULMO_PRINTF(3, 4) = 0;
    virtual void TraceFor(const char16_t* text, const char16_t* format, ...) = 0;
    virtual void DebugFor(const char* text, const char* format, ...) ULMO_PRINTF(3, 4) = 0;
    virtual void DebugFor(const char16_t* text, const char16_t* format, ...) = 0;
    virtual void InfoFor(const char* text, const char* format, ...) ULMO_PRINTF(3, 4) = 0;
    virtual void InfoFor(const char16_t* text, const char16_t* format, ...) = 0;
    virtual void WarnFor(const char* text, const char* detail1, const char* format, ...) ULMO_PRINTF(4, 5) = 0;
    virtual void WarnFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...) = 0;
    virtual void ErrorFor(const char* text, const char* detail1, const char* format, ...) ULMO_PRINTF(4, 5) = 0;
    virtual void ErrorFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...) = 0;
    virtual void FatalFor(const char* text, const char* detail1, const char* format, ...) ULMO_PRINTF(4, 5) = 0;
    virtual void FatalFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...) = 0;

protected:
    ~AbstractLogger() = default;
};

} // namespace ulmo
