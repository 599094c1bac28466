#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "PMString.h"
#include "WideString.h"

class TextRange;

/// The language table: 135 languages with a display name and the language and country codes of an ICU
/// locale, and the mapping of the host's language IDs onto its rows. Operations that take a row ignore a
/// row outside the table and leave their outputs alone.
class IQvLanguageUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVLANGUAGEUTILS);

    /// The row of the language of a text range (the language attribute at its start); false, with row
    /// untouched, when the range is not valid or its text has no language.
    virtual bool16 GetLanguageOfText(const TextRange& range, int16& row) const = 0;
    /// The row of a host language ID (low byte language, high byte signed region); also written to row.
    virtual int16 IndexOfHostLanguage(int16 hostLanguageID, int16& row) const = 0;
    /// Appends the translated display names, sorted ascending (equal names in table order).
    virtual void FillLanguageList(K2Vector<PMString>& list) const = 0;
    virtual void GetLocaleCodes(int16 row, WideString& languageCode, WideString& countryCode) const = 0;
    /// The row's untranslated display name.
    virtual void GetLanguageName(int16 row, PMString& name) const = 0;
    /// The first row whose translated display name equals the name; row untouched when none.
    virtual void IndexOfLanguageName(const PMString& name, int16& row) const = 0;
    /// The default row, "English (USA)"; also written to row.
    virtual int16 GetDefaultLanguage(int16& row) const = 0;
};
