#pragma once
#include <cstdint>
#include <string>

/// Text helpers of the command line's console output.
namespace plugrove_text {

/// ASCII lower case.
std::string Lower(std::string text);
/// The text made exactly width characters long: a longer one keeps its first width - 3 characters and "...",
/// a shorter one is padded with blanks.
std::string FitColumn(const std::string& text, std::size_t width);
/// The text as the value of a double-quoted XML attribute.
std::string XmlAttribute(const std::string& text);
/// The text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

} // namespace plugrove_text
