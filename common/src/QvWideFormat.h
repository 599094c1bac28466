#pragma once
#include "PMTypes.h"
#include "WideFormat.h"

#include <cstdarg>
#include <string>

/// printf-style formatting of UTF-16 formats with the wide conventions of the log: "%s", "%ls" and "%ws"
/// take a UTF-16 string (const UTF16TextChar*), "%hs", "%hhs" and "%S" a narrow one (UTF-8, else the system
/// script); "%c" and "%lc" take a UTF-16 unit, "%hc", "%hhc" and "%C" a narrow character (in the system
/// script). Numbers are printed as the C runtime prints them; "%n" writes nothing. Width and precision of
/// strings count code units (a narrow string's precision counts its bytes), and a string is read no further
/// than its precision. A width beyond 4096 is taken as 4096; numbers are printed at most 300 wide with at most
/// 300 digits of precision, and "%p" prints as a bare "%p" does.
namespace QvWideFormat {

/// The engine's rules for these conventions.
const platform::WideFormatRules& Rules();

/// Appends the formatted text to out.
void AppendV(std::u16string& out, const UTF16TextChar* format, va_list args);
void Append(std::u16string& out, const UTF16TextChar* format, ...);

/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUTF8(const std::u16string& text);
/// Appends the UTF-8 form of the text to out.
void AppendUTF8(std::string& out, const std::u16string& text);

} // namespace QvWideFormat
