#include "TableStyleSearch.h"

#include "ISession.h"
#include "InterfacePtr.h"
#include "LogLine.h"

namespace TableStyleSearch {

void LogRepeatingStyle(const char* format, const RepeatingStyle& found)
{
    static const char* const kArea = "Calcenzo";
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (!logging || !logging->IsEnabled(kArea, kQvLogTrace))
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    LogLine(logging, kArea, kQvLogTrace, format, found.start, found.length, found.end);
#pragma GCC diagnostic pop
}

} // namespace TableStyleSearch
