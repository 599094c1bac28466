/*
 * Checks and normalizes short text byte by byte, with no locale. Bytes from 0x80 up pass
 * IsPlainText, fail IsValidIdentifier and are left as they are by Lower.
 */
#include "TextChecks.h"

namespace plugrove {

bool IsPlainText(const std::string& text, size_t maxBytes)
{
    if (text.empty() || text.size() > maxBytes)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool IsValidIdentifier(const std::string& id)
{
    // Examples: "a.b-1" passes, "a..b" fails here, and ".a" or "_a" fail on their first character.
    if (id.empty() || id.size() > 255 || id.find("..") != std::string::npos)
        return false;
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!alnum(id[0]))
        return false;
    for (char c : id)
        if (!alnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace plugrove
