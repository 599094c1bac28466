/*
 * Declares the concrete logger behind AbstractLogger, overriding every narrow and wide entry
 * point, with the printf-checked narrow forms keeping their format attributes. Each logger carries
 * a name, four context texts and a reference to the target registry. The "For" forms at every
 * level share two private ForV helpers, one for each text width. A target must be registered under
 * the same name as the logger before it receives that logger's records.
 */
#pragma once
#include "ulmo/AbstractLogger.h"

#include <string>

namespace ulmo {

// Only a reference to the registry is held, so a forward declaration is enough here.
class LogTargetRegistry;

/// A named logger: turns each call into one record and hands it to every target registered under its name.
class Logger final : public AbstractLogger
{
public:
    /// name: UTF-8, nullptr gives an empty name. The four context texts start empty.
    explicit Logger(const char* name = nullptr);
    // Not copyable and not assignable: each logger keeps its own registry reference and context
    // texts.
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger() = default;

    /// Sets context text 2 (UTF-8).
    void SetContext2(const char* text);
    // The logger's name in UTF-16, the form in which the registry's Dispatch takes logger names.
    const std::u16string& Name() const { return fName; }

    void Trace(const char* format, ...) override ULMO_PRINTF(2, 3);
    void Trace(const char16_t* format, ...) override;
    void Debug(const char* format, ...) override ULMO_PRINTF(2, 3);
    void Debug(const char16_t* format, ...) override;
    void Info(const char* format, ...) override ULMO_PRINTF(2, 3);
    void Info(const char16_t* format, ...) override;
    void Warn(const char* detail1, const char* format, ...) override ULMO_PRINTF(3, 4);
    void Warn(const char16_t* detail1, const char16_t* format, ...) override;
    void Error(const char* detail1, const char* format, ...) override ULMO_PRINTF(3, 4);
    void Error(const char16_t* detail1, const char16_t* format, ...) override;
    void Fatal(const char* detail1, const char* format, ...) override ULMO_PRINTF(3, 4);
    void Fatal(const char16_t* detail1, const char16_t* format, ...) override;
    void Log(std::int32_t level, const char* detail1, const char* detail2, const char* format, ...) override
        ULMO_PRINTF(5, 6);
    void Log(std::int32_t level, const char16_t* detail1, const char16_t* detail2, const char16_t* format,
             ...) override;
    void LogV(std::int32_t level, const char* detail1, const char* detail2, const char* format,
              va_list* args) override;
    void LogV(std::int32_t level, const char16_t* detail1, const char16_t* detail2, const char16_t* format,
              va_list* args) override;
    void TraceFor(const char* text, const char* format, ...) override ULMO_PRINTF(3, 4);
    void TraceFor(const char16_t* text, const char16_t* format, ...) override;
    void DebugFor(const char* text, const char* format, ...) override ULMO_PRINTF(3, 4);
    void DebugFor(const char16_t* text, const char16_t* format, ...) override;
    void InfoFor(const char* text, const char* format, ...) override ULMO_PRINTF(3, 4);
    void InfoFor(const char16_t* text, const char16_t* format, ...) override;
    void WarnFor(const char* text, const char* detail1, const char* format, ...) override ULMO_PRINTF(4, 5);
    void WarnFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...) override;
    void ErrorFor(const char* text, const char* detail1, const char* format, ...) override ULMO_PRINTF(4, 5);
    void ErrorFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...) override;
    void FatalFor(const char* text, const char* detail1, const char* format, ...) override ULMO_PRINTF(4, 5);
    void FatalFor(const char16_t* text, const char16_t* detail1, const char16_t* format, ...) override;

private:
    // Shared body of the For forms at all six levels, one for each text width; the variadic
    // callers hand their argument list over by pointer.
    void ForV(std::int32_t level, const char* text, const char* detail1, const char* format, va_list* args);
    void ForV(std::int32_t level, const char16_t* text, const char16_t* detail1, const char16_t* format,
              va_list* args);

    // A reference member, so the registry a logger uses is fixed at construction and cannot be
    // reseated.
    LogTargetRegistry& fRegistry;
    // Context texts 1 to 4, in that order, are the c1 to c4 of a record's LogContext; SetContext2
    // sets fContext2.
    std::u16string fContext1;
    std::u16string fContext2;
    std::u16string fContext3;
    std::u16string fContext4;
    // The constructor's UTF-8 name, converted to UTF-16.
    std::u16string fName;
};

} // namespace ulmo
