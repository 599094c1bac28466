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

    /// Compares with another string: < 0, 0 or > 0. Case-sensitive compares code units; otherwise the
    /// characters are compared lowered (UnicodeClass::ToLower), the end of the shorter string counting as
    /// the character 0. An empty string is less than every other.
    int32 Compare(bool16 caseSensitive, const PMString& other) const;
    /// Whether the strings are equal (case-sensitive or not); with prefixOnly, whether the shorter one is a
    /// prefix of the longer one (an empty string is a prefix of every string).
    bool16 IsEqual(const PMString& other, bool16 caseSensitive = kTrue, bool16 prefixOnly = kFalse) const;

    /// Appends the decimal digits of a number, with a leading "-" when it is negative.
    void AppendNumber(int32 number);
    /// Conversion errors of GetAsNumber.
    enum ConversionError : int32 {
        kNoError = 0,
        /// No digits: the string is empty, blank or starts with something else.
        kNotANumber = 1,
        /// Characters other than white space follow the number.
        kTrailingCharacters = 2,
        /// The number does not fit 32 bits.
        kOutOfRange = 3,
    };
    /// The decimal integer the string holds (white space around it and one leading sign allowed, in any
    /// locale); 0 when there is none. The error, when asked for, tells why.
    int32 GetAsNumber(int32* error = nullptr) const;

    /// Which white space StripWhiteSpace removes (white space: the Unicode White_Space characters).
    enum WhiteSpaceType : int32 {
        kLeadingWhiteSpace = 0,
        kTrailingWhiteSpace = 1,
        kLeadingAndTrailingWhiteSpace = 2,
        kAllWhiteSpace = 3,
    };
    void StripWhiteSpace(WhiteSpaceType type = kLeadingAndTrailingWhiteSpace);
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
