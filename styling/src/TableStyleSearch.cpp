#include "TableStyleSearch.h"

#include "ISession.h"
#include "InterfacePtr.h"
#include "LogLine.h"

namespace TableStyleSearch {

void LogRepeatingBlock(const char* format, const Split& found)
{
    static const char* const kArea = "Calcenzo";
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (!logging || !logging->IsEnabled(kArea, kQvLogTrace))
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    LogLine(logging, kArea, kQvLogTrace, format, found.leading, found.length, found.trailingStart);
#pragma GCC diagnostic pop
}

} // namespace TableStyleSearch
