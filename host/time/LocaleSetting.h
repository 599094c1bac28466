#pragma once
#include "CTUnicodeTranslator.h"

/// The host's locale: the running product (its feature set) in the first 16-bit field, the user-interface
/// language in the second.
class PUBLIC_DECL PMLocaleId
{
public:
    PMLocaleId() = default;
    PMLocaleId(uint16 productFS, uint16 language) : fProductFS(productFS), fLanguage(language) {}

    /// The first field: the product in the high byte, its feature set in the low byte.
    uint16 GetProductFS() const { return fProductFS; }
    uint16 GetUserInterfaceId() const { return fLanguage; }

    friend bool operator==(const PMLocaleId& a, const PMLocaleId& b)
    {
        return a.fProductFS == b.fProductFS && a.fLanguage == b.fLanguage;
    }

private:
    uint16 fProductFS = 0x100;
    uint16 fLanguage = 0x0409;
};

/// Products of the host (first field of the locale with its feature-set byte cleared).
enum : uint16 {
    kPagemontProductFS = 0x100,
    kScrivantProductFS = 0x200,
    kPagemontServerProductFS = 0x400,
};

namespace WLocaleSetting {
/// The locale of the running host: the page-layout product in English unless the host was told otherwise.
PUBLIC_DECL PMLocaleId GetLocale();
/// Tells the host which product and language it runs as (the runner's options, or a test).
PUBLIC_DECL void SetLocale(const PMLocaleId& locale);
} // namespace WLocaleSetting
