/*
 * Logs a found split; the caller's format must take three ints in the order leading, length,
 * trailingStart.
 */
#include "TableStyleSearch.h"

#include "LogLine.h"

namespace TableStyleSearch {

void LogRepeatingBlock(const char* format, const Split& found)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    LogLine("Calcenzo", kQvLogTrace, format, found.leading, found.length, found.trailingStart);
#pragma GCC diagnostic pop
}

} // namespace TableStyleSearch
