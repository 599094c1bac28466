/*
 * Writes trace entry and exit lines and indentation; each Scope or Indent checks the trace level
 * once, when made, and owns its indentation raiser while the level is on.
 */
#include "StylingLog.h"

#include "ISession.h"
#include "InterfacePtr.h"
#include "LogLine.h"

#include <cstdarg>
#include <string>

namespace StylingLog {

namespace {
const char* const kArea = "default";
} // namespace

bool IsEnabled(int32 level)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    return logging && logging->IsEnabled(kArea, level);
}

// fEnabled is fixed here, so the exit line follows the level as it was at entry.
Scope::Scope(const char* name) : fName(name), fEnabled(IsEnabled(kQvLogTrace))
{
    if (!fEnabled)
        return;
    LogLine(kArea, kQvLogTrace, "<%s>", fName);
    fIndent = new IndentIncreaser();
}

Scope::~Scope()
{
    if (!fExited)
        Exit();
}

void Scope::Exit(const char* format, ...)
{
    if (fExited)
        return;
    // fExited is set before the enabled check, so a disabled scope's destructor also does nothing.
    fExited = true;
    if (!fEnabled)
        return;
    // The indentation is lowered before the exit line so that "</name>" lines up with "<name>".
    delete fIndent;
    fIndent = nullptr;
    char tail[512];
    va_list args;
    va_start(args, format);
    // Text longer than the 512-unit buffer is truncated by vsnprintf.
    vsnprintf(tail, sizeof tail, format, args);
    va_end(args);
    LogLine(kArea, kQvLogTrace, "</%s>%s", fName, tail);
}

void Scope::Leave()
{
    if (fExited)
        return;
    fExited = true;
    // No enabled check is needed here: a disabled scope holds a null raiser, and deleting null
    // does nothing.
    delete fIndent;
    fIndent = nullptr;
}

Indent::Indent()
{
    if (IsEnabled(kQvLogTrace))
        fIndent = new IndentIncreaser();
}

Indent::~Indent()
{
    delete fIndent;
}

} // namespace StylingLog
