#pragma once
#include "SoString.h"

namespace Sendrel {

/// An application specifier, family[-version][-locale][#tail], kept in lower case; a text of 256
/// characters or more gives an empty specifier.
class Specifier : public RoZavirod::SoString
{
public:
    static constexpr std::size_t kMaxLength = 256;

    explicit Specifier(const char* text);

    /// The text up to the first "-", "#" or "_".
    RoZavirod::SoString Family() const;
    /// After the first "-", up to the next "-" or "#"; empty unless it starts with a digit.
    RoZavirod::SoString Version() const;
    /// After the second "-" when a digit follows the first, else after the first "-"; up to the next "#";
    /// empty when a "#" comes before that "-".
    RoZavirod::SoString Locale() const;
    /// After the first "#".
    RoZavirod::SoString Tail() const;
    /// Family, then "-" version, "-" locale and "#" tail, each only when not empty.
    RoZavirod::SoString Normalized() const;
};

} // namespace Sendrel
