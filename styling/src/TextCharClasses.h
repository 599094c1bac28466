#pragma once
#include "PMTypes.h"

/// The character classes by which run boundaries are described. Every member is a single UTF-16 unit, so
/// a character above U+FFFF (a surrogate pair) is never a member, whether looked at as one character or
/// as two units.
namespace TextCharClasses {

/// U+0007 to U+000A, "," and ":", U+2010 to U+2015.
bool IsStrongDelimiter(UTF32TextChar c);
/// Punctuation and symbols (every strong delimiter among them; no digit or letter).
bool IsPunctuation(UTF32TextChar c);
/// U+0020, U+00A0, U+2000 to U+200B, U+3000.
bool IsWhiteSpace(UTF32TextChar c);

} // namespace TextCharClasses
