#pragma once
#include "WideString.h"

/// The host's user-interface string: UTF-16 text that may be a translatable key.
class PUBLIC_DECL PMString : public UnicodeSavvyString
{
public:
    enum TranslationState { kTranslateDuringCall, kDontTranslateDuringCall };

    PMString() = default;
    /// From a C string in the system script.
    PMString(const char* text, TranslationState state = kTranslateDuringCall);
    explicit PMString(const WideString& w);
    explicit PMString(const std::u16string& units);

    /// Whether the text is a key to translate before it is shown.
    void SetTranslatable(bool16 t) { fTranslatable = t != 0; }
    bool16 GetTranslatable() const { return fTranslatable; }
    /// Replaces a translatable key by its translation from the loaded string tables (unchanged when none);
    /// the result is no longer translatable.
    void Translate();
    bool16 HasTranslated() const { return fTranslated; }

    PMString Substring(int32 start, int32 count = 0x7FFFFFFF) const;
    WideString AsWide() const { return WideString(fText); }
    PMString& operator+=(const UnicodeSavvyString& other)
    {
        Append(other);
        return *this;
    }
    PMString& operator+=(const char* text);

    static PMString FromUTF8(const std::string& utf8);

    /// Reads or writes the string through a stream.
    void ReadWrite(IPMStream* stream);

private:
    bool fTranslatable = true;
    bool fTranslated = false;
};

/// The empty string (for example for the buttons an alert does not have).
PUBLIC_DECL extern const PMString kNullString;

/// The translations of the loaded plug-ins' string tables (key → text), for the host's locale.
namespace TranslationTable {
PUBLIC_DECL void Add(const std::u16string& key, const std::u16string& translation);
PUBLIC_DECL bool Find(const std::u16string& key, std::u16string& translation);
PUBLIC_DECL void Clear();
} // namespace TranslationTable
