#pragma once
#include "PMTypes.h"

#include <string>

/// UTF-16 text with two counts: code units and characters (code points; a surrogate pair is one character).
/// Indexes and counts of the operations are in characters unless their name says code units.
class PUBLIC_DECL UnicodeSavvyString
{
public:
    UnicodeSavvyString() = default;
    virtual ~UnicodeSavvyString() = default;
    UnicodeSavvyString(const UnicodeSavvyString&) = default;
    UnicodeSavvyString& operator=(const UnicodeSavvyString&) = default;
    /// Moves leave the source empty; they never throw, so containers move strings instead of copying them.
    UnicodeSavvyString(UnicodeSavvyString&& other) noexcept : fText(std::move(other.fText)), fCharCount(other.fCharCount)
    {
        other.fText.clear();
        other.fCharCount = 0;
    }
    UnicodeSavvyString& operator=(UnicodeSavvyString&& other) noexcept
    {
        if (this != &other) {
            fText = std::move(other.fText);
            fCharCount = other.fCharCount;
            other.fText.clear();
            other.fCharCount = 0;
        }
        return *this;
    }

    /// Number of UTF-16 code units.
    int32 NumUTF16TextChars() const { return static_cast<int32>(fText.size()); }
    /// Number of characters.
    int32 CharCount() const { return fCharCount; }
    bool IsEmpty() const { return fText.empty(); }
    bool empty() const { return fText.empty(); }

    /// The character at a character index (0 when out of range).
    UTF32TextChar GetUTF32TextChar(int32 charIndex) const;
    /// The code unit index where a character index starts (NumUTF16TextChars() for CharCount()).
    int32 UnitIndexOf(int32 charIndex) const;
    /// The NUL-terminated code units.
    const UTF16TextChar* GrabUTF16Buffer() const { return fText.c_str(); }
    const std::u16string& UTF16() const { return fText; }

    /// A buffer of room for n code units plus a NUL; the caller writes and then calls SetCounts.
    UTF16TextChar* GetBufferForWriting(int32 n);
    /// Sets the code-unit count after writing into the buffer; a character count of 0 counts them.
    void SetCounts(int32 units, int32 chars);

    void Clear();
    void clear() { Clear(); }
    void Assign(const UTF16TextChar* begin, const UTF16TextChar* end);
    void Assign(const std::u16string& units);
    void Append(UTF32TextChar c);
    void AppendUnits(const UTF16TextChar* begin, const UTF16TextChar* end);
    void Append(const UnicodeSavvyString& other);
    /// Inserts text before the character at charIndex (appends when it is CharCount() or more).
    void Insert(const UnicodeSavvyString& other, int32 charIndex);
    /// Removes count characters from charIndex; the range is clipped to the string.
    void Remove(int32 charIndex, int32 count);
    /// Truncates to the first count characters.
    void Truncate(int32 count);

    /// Narrow UTF-8 form.
    std::string GetUTF8String() const;
    void SetUTF8String(const std::string& utf8);

    /// Counts the characters of n code units.
    static int32 CountCharsUtil(const UTF16TextChar* text, int32 n);

    friend bool operator==(const UnicodeSavvyString& a, const UnicodeSavvyString& b) { return a.fText == b.fText; }
    friend bool operator!=(const UnicodeSavvyString& a, const UnicodeSavvyString& b) { return a.fText != b.fText; }
    friend bool operator<(const UnicodeSavvyString& a, const UnicodeSavvyString& b) { return a.fText < b.fText; }

protected:
    std::u16string fText;
    int32 fCharCount = 0;
};

/// Compares code units like memcmp: < 0, 0 or > 0.
PUBLIC_DECL int32 UTF16TextCharCompare(const UTF16TextChar* a, int32 na, const UTF16TextChar* b, int32 nb);
/// Number of code units before the NUL.
PUBLIC_DECL int32 UTF16TextCharLength(const UTF16TextChar* text);

/// The host's Unicode character classes.
namespace UnicodeClass {
PUBLIC_DECL UTF32TextChar ToLower(UTF32TextChar c);
PUBLIC_DECL UTF32TextChar ToUpper(UTF32TextChar c);
} // namespace UnicodeClass
