#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {
struct WideFormatRules;
}

namespace ulmo {

/// Strict UTF-8 to UTF-16; invalid input (or nullptr) gives an empty text.
std::u16string FromUtf8(const char* text);
std::u16string FromUtf8(const std::string& text);
/// Strict UTF-16 to UTF-8; a lone surrogate (or nullptr) gives an empty text.
std::string ToUtf8(const char16_t* text);
std::string ToUtf8(const std::u16string& text);

/// The longest message a record holds, in code units; longer formatted output is cut.
constexpr std::size_t kMaxMessageUnits = 4094;

/// Prints a UTF-8 printf format with its arguments, cut to at most maxBytes bytes on a character boundary.
std::string FormatNarrow(const char* format, va_list args, std::size_t maxBytes = kMaxMessageUnits);

/// Prints a UTF-16 printf format with its arguments, cut to at most maxUnits units (never inside a surrogate pair).
/// "%s", "%ls" and "%ws" take a const char16_t* text; "%hs" and "%S" take a UTF-8 const char* (invalid UTF-8
/// prints nothing; a precision counts the UTF-16 units it gives). "%c" takes a UTF-16 unit, "%hc" and "%C" a
/// single byte (as U+0000 to U+00FF). "%n" consumes its argument and writes nothing. Widths and precisions
/// stop at 4096.
std::u16string FormatWide(const char16_t* format, va_list args, std::size_t maxUnits = kMaxMessageUnits);
/// The wide printf engine's rules for these conventions.
const platform::WideFormatRules& WideFormatRules();

/// Replaces the value between every "<key>" and "</key>" pair (keys matched without regard to ASCII case)
/// of the masked credential keys by "****". An empty value stays empty.
std::u16string MaskTags(std::u16string message);

} // namespace ulmo
