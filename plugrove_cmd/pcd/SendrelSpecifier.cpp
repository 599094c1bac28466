/*
 * Splits a lower-cased specifier into family, version, locale and tail by searching for "-", "#"
 * and "_", then rebuilds a normalised form from the parts that are not empty. Each part is
 * searched for separately, so Normalized drops whatever no part covers: "app_pro-2-en" gives
 * family "app", version "2", locale "en", and so "app-2-en".
 */
#include "SendrelSpecifier.h"

#include <cctype>
#include <cstring>

namespace Sendrel {

using RoZavirod::SoString;

Specifier::Specifier(const char* text)
{
    // A null text, or one of 256 characters or more, leaves the default empty string.
    if (text && std::strlen(text) < kMaxLength)
        SoString::operator=(SoString(text).Lower());
}

SoString Specifier::Family() const
{
    // With no separator, FindAnyOf gives npos and Sub takes the whole text.
    return Sub(0, FindAnyOf("-#_"));
}

SoString Specifier::Version() const
{
    const std::size_t dash = Find("-");
    if (dash == npos)
        return {};
    const std::size_t start = dash + 1;
    const std::size_t end = FindAnyOf("-#", start);
    SoString version = Sub(start, end == npos ? npos : end - start);
    if (version.IsEmpty() || !std::isdigit(static_cast<unsigned char>(version[0])))
        return {};
    return version;
}

SoString Specifier::Locale() const
{
    std::size_t dash = Find("-");
    if (dash == npos)
        return {};
    // A digit after the first "-" marks a version, so the locale begins after the second "-":
    // "app-2-en#x" gives "en", while "app-en" gives "en" from the first "-".
    if (dash + 1 < Length() && std::isdigit(static_cast<unsigned char>((*this)[dash + 1]))) {
        dash = Find("-", dash + 1);
        if (dash == npos)
            return {};
    }
    const std::size_t hash = Find("#");
    // A "#" before that "-" puts the dash inside the tail: "app#x-en" gives no locale.
    if (hash != npos && hash < dash)
        return {};
    const std::size_t start = dash + 1;
    const std::size_t end = Find("#", start);
    return Sub(start, end == npos ? npos : end - start);
}

SoString Specifier::Tail() const
{
    const std::size_t hash = Find("#");
    return hash == npos ? SoString() : Sub(hash + 1);
}

SoString Specifier::Normalized() const
{
    SoString out = Family();
    const SoString version = Version();
    const SoString locale = Locale();
    const SoString tail = Tail();
    if (!version.IsEmpty()) {
        out.Append("-");
        out.Append(version);
    }
    if (!locale.IsEmpty()) {
        out.Append("-");
        out.Append(locale);
    }
    if (!tail.IsEmpty()) {
        out.Append("#");
        out.Append(tail);
    }
    return out;
}

} // namespace Sendrel
