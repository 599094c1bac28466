#pragma once
#include "IQvLogging.h"

// Plug-ins write their log lines with LogLine, or with LogLineUnchecked once they have asked IsEnabled.

/// Writes the line through the session's logging service when there is one and the area logs the level.
void LogLine(const char* area, int32 level, const char* format, ...) __attribute__((format(printf, 3, 4)));
/// Passes the line to the service's LogV at any level: the caller holds the service and has asked IsEnabled
/// (as when working out the line's values costs more than asking).
void LogLineUnchecked(IQvLogging* logging, const char* area, int32 level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// The same with the wide LogV.
void LogLineUnchecked(IQvLogging* logging, const UTF16TextChar* area, int32 level, const UTF16TextChar* format,
                      ...);

/// Raises the log indentation while it lives (or until Disarm): an operation makes one after its entry
/// line and disarms it just before its exit line, so that every path out restores the indentation.
class IndentIncreaser
{
public:
    IndentIncreaser();
    virtual ~IndentIncreaser();
    IndentIncreaser(const IndentIncreaser&) = delete;
    IndentIncreaser& operator=(const IndentIncreaser&) = delete;

    /// Lowers the indentation now, once.
    void Disarm();
    bool16 IsArmed() const { return fArmed; }

private:
    bool16 fArmed;
};
