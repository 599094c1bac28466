#pragma once
#include "IPMUnknown.h"
#include "TessalyID.h"

#include <cstdarg>

/// The plug-ins' logging service on the utilities boss. Wide texts are UTF-16; in a wide format "%s"
/// takes a wide string, as "%ls" does ("%hs" and "%S" take a narrow one).
class IQvLogging : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVLOGGING);

    /// Whether a line of this area and level would be written.
    virtual bool IsEnabled(const char* area, int32 level) = 0;
    virtual bool IsEnabled(const UTF16TextChar* area, int32 level) = 0;
    /// Writes one line (without asking IsEnabled: callers ask first).
    virtual void LogV(const char* area, int32 level, const char* format, va_list args)
        __attribute__((format(printf, 4, 0))) = 0;
    virtual void Log(const char* area, int32 level, const char* format, ...)
        __attribute__((format(printf, 4, 5))) = 0;
    virtual void LogV(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, va_list args) = 0;
    virtual void Log(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, ...) = 0;
    /// Reads the section "Logging" of the settings file again and places the log file.
    virtual void ReadSettings() = 0;
    /// Raises or lowers the indentation of the lines by 2 (never below 0).
    virtual void IncreaseIndent() = 0;
    virtual void DecreaseIndent() = 0;
    virtual int32 GetIndent() = 0;
};

/// Log levels in use.
enum : int32 {
    kQvLogDump = 1,
    kQvLogTrace = 2,
    kQvLogWarning = 5,
    kQvLogTimer = 7,
    kQvLogError = 8,
};
