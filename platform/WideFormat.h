#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {

/// Which "%c" and "%s" forms take narrow text (a char, a const char*) instead of UTF-16.
enum class NarrowForms {
    /// "%C" and "%S" with any length, and "%c" and "%s" with "h" or "hh".
    kUpperCaseOrShort,
    /// The Windows runtime's: "%C" and "%S" unless "l" or "w" makes them wide, and "%hc" and "%hs".
    kWindows
};

/// What a caller's wide formats mean where its conventions are its own: how far widths and precisions go,
/// a few forms, and how narrow text becomes UTF-16.
struct WideFormatRules
{
    /// The widest width and the longest precision a number (or a pointer) is printed with.
    int numberLimit;
    /// The longest precision any conversion takes; a longer one, written or given by '*', counts as this.
    int precisionLimit;
    /// Whether "%p" takes its flags, width and precision; else it prints as a bare "%p" does.
    bool pointerTakesFlags;
    /// Whether "q" is a length, as "ll"; else it is an unknown conversion character.
    bool qIsLength;
    NarrowForms narrowForms;
    /// The UTF-16 text of a narrow "%s" argument (never null), cut to the precision as the caller counts it
    /// (-1: no precision); the engine pads it to the width.
    std::u16string (*narrowString)(const char* text, int precision);
    /// The UTF-16 text of a narrow "%c" argument.
    std::u16string (*narrowChar)(int value);
};

/// The widest width of any conversion; a wider one, written or given by '*', counts as this.
constexpr int kMaxWideFormatWidth = 4096;

/// Appends the format printed with its arguments to out, as the Windows runtime's wide printf prints it:
/// "%s", "%ls" and "%ws" take a UTF-16 text (const char16_t*), the narrow forms of the rules a narrow one;
/// "%c" takes a UTF-16 unit. A wide string is read no further than its precision, which counts code units
/// and never cuts a surrogate pair in two; a null string prints "(null)". Numbers are printed as the C
/// runtime prints them (the C locale's); "%n" takes its argument and writes nothing; a negative width given
/// by '*' aligns left and a negative precision counts as none. An unknown conversion, and one that the end
/// of the format cuts off, are written as they stand (the arguments its '*' took stay taken). Once more
/// than maxUnits units were appended, the rest of the format is not printed and the text is cut to
/// maxUnits units, never inside a surrogate pair.
void AppendWideFormatV(std::u16string& out, const char16_t* format, va_list args, const WideFormatRules& rules,
                       std::size_t maxUnits = std::u16string::npos);

} // namespace platform
