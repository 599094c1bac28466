#pragma once
#include <string>

namespace plugrove {

/// Non-empty, at most maxBytes bytes, and without control characters.
bool IsPlainText(const std::string& text, size_t maxBytes);
/// An extension identifier: 1 to 255 letters, digits, ".", "_" or "-", starting with a letter or digit,
/// without "..".
bool IsValidIdentifier(const std::string& id);
/// ASCII lower case.
std::string Lower(std::string text);

} // namespace plugrove
