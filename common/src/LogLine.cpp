/*
 * Each call looks up the logging service on the utilities boss again, so a service that appears or
 * goes later is followed.
 */
#include "LogLine.h"

#include "ISession.h"
#include "InterfacePtr.h"

void LogLine(const char* area, int32 level, const char* format, ...)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    // When there is no service or the level is disabled, the format is never expanded.
    if (!logging || !logging->IsEnabled(area, level))
        return;
    va_list args;
    va_start(args, format);
    logging->LogV(area, level, format, args);
    va_end(args);
}

// Has no null check: the caller must pass a live service.
void LogLineUnchecked(IQvLogging* logging, const char* area, int32 level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logging->LogV(area, level, format, args);
    va_end(args);
}

void LogLineUnchecked(IQvLogging* logging, const UTF16TextChar* area, int32 level, const UTF16TextChar* format,
                      ...)
{
    va_list args;
    va_start(args, format);
    logging->LogV(area, level, format, args);
    va_end(args);
}

IndentIncreaser::IndentIncreaser() : fArmed(kTrue)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging)
        logging->IncreaseIndent();
}

IndentIncreaser::~IndentIncreaser()
{
    Disarm();
}

void IndentIncreaser::Disarm()
{
    // The indentation is lowered once only, so calling Disarm before the destructor runs does not
    // lower it twice.
    if (!fArmed)
        return;
    // Cleared before the lookup, so the object counts as disarmed even when no service is found.
    fArmed = kFalse;
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging)
        logging->DecreaseIndent();
}
