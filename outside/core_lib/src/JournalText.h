#pragma once
#include <cstddef>
#include <string>

namespace plugrove {

/// How many bytes of a value from outside (a package path, an extension name) a journal line shows.
constexpr std::size_t kJournalValueLimit = 1024;

/// A value from outside fit for one journal line: a backslash becomes two, carriage return, line feed and
/// tab become backslash r, n and t, other control characters (C0, DEL, C1, U+2028, U+2029) backslash, u
/// and four hex digits; a value longer than kJournalValueLimit bytes is cut there (never inside a character
/// or an escape) and marked with "...[cut]".
std::string JournalValue(const std::string& text);

/// The line with every control byte left in it escaped as backslash, u and four hex digits, so that it
/// stays one line.
std::string OneJournalLine(const std::string& text);

} // namespace plugrove
