#pragma once
#include "PMString.h"
#include "WideString.h"

/// One row of the language table.
class LanguageItem
{
public:
    LanguageItem(int16 id, const char* displayName, const char* languageCode, const char* countryCode);
    virtual ~LanguageItem() = default;
    LanguageItem(const LanguageItem&) = default;
    LanguageItem& operator=(const LanguageItem&) = default;

    int16 fID;
    /// An untranslated, translatable key: the language's English name.
    PMString fDisplayName;
    /// ISO 639 code.
    WideString fLanguageCode;
    /// ISO 3166 two-letter code; empty in some rows.
    WideString fCountryCode;
};
