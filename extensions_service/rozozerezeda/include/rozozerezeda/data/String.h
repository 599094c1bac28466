#pragma once
/// Strings of UTF-16 code units: the interfaces, immutable strings, mutable strings, and the appender.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rozozerezeda/Format.h"
#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {

namespace util { class IVCEncoding; }

namespace data {

class IVCString;
class UTF16String;

/// (location, length) of a found text; (-1, 0) when not found.
struct Range
{
    int32_t location;
    int32_t length;
};

/// Where text is appended: a UTF-16 builder, a UTF-8 builder.
class IVCStringAppender
{
public:
    virtual ~IVCStringAppender();
    virtual void AppendChars(const char16_t* units, int32_t count) = 0;
    virtual void AppendSubstring(const IVCString* string, int32_t start, int32_t count) = 0;
    /// Negative length "length < 0"; null bytes with a non-zero length or null encoding base::VCNullPtr;
    /// bytes that do not decode completely "decode failed".
    virtual void AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding) = 0;
    /// Each byte as the character of the same value (a UTF-8 builder copies the bytes as they are).
    virtual void AppendLatin1(const char* text, int32_t length) = 0;
    /// The whole string (null raises base::VCNullPtr).
    void AppendString(const IVCString* string);
    /// A zero-terminated 8-bit text (null raises base::VCNullPtr).
    void AppendCString(const char* text);
};

/// A sequence of UTF-16 code units. Lengths and indexes count units.
class IVCString : public util::IVCCloning
{
public:
    using IVCCloning::IVCCloning;

    /// Another string of the same length with the same units.
    bool Equals(const IVCType* other) const override;
    /// The string hash (equal texts hash alike in every string class).
    uint32_t Hash() const override;
    /// Appends the string itself.
    void Describe(IVCStringAppender& appender) const override;
    IVCString* Copy() const override = 0;

    /// CString(UTF-8).
    virtual const char* UTF8String() const;
    virtual int32_t Length() const = 0;
    /// Copies units; the range is checked.
    virtual void GetChars(char16_t* destination, int32_t start, int32_t count) const = 0;
    virtual char16_t CharAt(int32_t index) const;
    /// The units and a terminating zero (an autoreleased copy for a string without UTF-16 storage).
    virtual const char16_t* UTF16Chars() const;
    /// The string's own units, or null.
    virtual const char16_t* DirectChars() const = 0;
    /// Encodes the range; answers the units consumed; a null destination only counts the bytes.
    virtual int32_t Encode(int32_t start, int32_t count, const util::IVCEncoding* encoding, uint8_t replacement,
                           void* destination, int32_t destinationSize, int32_t* bytesWritten) const;
    /// Encodes the whole string into at most bufferSize - 1 bytes plus a zero; answers whether all fit.
    virtual bool GetCString(char* buffer, int32_t bufferSize, const util::IVCEncoding* encoding) const;
    /// Autoreleased zero-terminated bytes of the whole string; "IVCString::CString failed" when a unit
    /// cannot be encoded.
    virtual const char* CString(const util::IVCEncoding* encoding) const;

    /// The first occurrence of the needle inside [start, start + count), or (-1, 0).
    Range Find(const IVCString* needle, int32_t start, int32_t count) const;
    Range Find(const IVCString* needle) const { return Find(needle, 0, Length()); }
    bool StartsWith(const IVCString* prefix) const;
    bool EndsWith(const IVCString* suffix) const;

    /// The string hash over every unit (keyed per process, so that equal texts hash alike in every
    /// string class of one process and nowhere else).
    static uint32_t HashUnits(const char16_t* units, int32_t length) noexcept;
    /// The string hash over bytes taken as units.
    static uint32_t HashBytes(const char* bytes, int32_t length) noexcept;
};

/// A string whose text can change.
class IVCMutableString : public IVCString
{
public:
    using IVCString::IVCString;
    /// Decodes and appends; "decode failed" when not every byte is consumed.
    virtual void AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding) = 0;
    /// Appends the formatted text (the formatting language).
    virtual void AppendFormatArgs(const char* format, const FormatArgs& args) = 0;
    virtual void InsertChars(int32_t index, const char16_t* units, int32_t count) = 0;
    virtual void InsertWString(int32_t index, const char16_t* text) = 0;
    virtual void InsertSubstring(int32_t index, const IVCString* string, int32_t start, int32_t count) = 0;
    virtual void InsertString(int32_t index, const IVCString* string) = 0;
    virtual void DeleteChars(int32_t index, int32_t count) = 0;
    virtual void Clear() = 0;
    /// Removes white space at the end, then at the start.
    virtual void Trim() = 0;
    virtual void ReplaceRange(int32_t index, int32_t count, const IVCString* string) = 0;
    /// The text as a new data::UTF16String (owned); leaves this string empty.
    virtual UTF16String* TakeString() = 0;

    template <class... A> void AppendFormat(const char* format, const A&... a)
    {
        FormatArgPack<A...> pack(a...);
        AppendFormatArgs(format, pack.Args());
    }
    /// Appends the whole string.
    void AppendString(const IVCString* string) { InsertString(Length(), string); }
};

/// The generic implementation of the string operations on top of Length, GetChars and DirectChars.
class UTF16Base : public IVCString
{
public:
    using IVCString::IVCString;
};

/// An immutable string holding its units (and a terminating zero) inside the object.
class UTF16String final : public UTF16Base
{
public:
    /// A new string with a copy of the units (owned). Negative length "length < 0"; null units with a
    /// non-zero length base::VCNullPtr.
    static UTF16String* Make(const char16_t* units, int32_t length);
    /// Turns a heap block (from malloc/realloc) that holds HeaderBytes() of room followed by the units and a
    /// terminating zero into a string in place (owned).
    static UTF16String* FromBlock(void* block, int32_t length);
    /// The room in front of the units of a block given to FromBlock.
    static constexpr std::size_t HeaderBytes();

    UTF16String* Copy() const override;
    uint32_t Hash() const override;
    int32_t Length() const override { return length_; }
    void GetChars(char16_t* destination, int32_t start, int32_t count) const override;
    const char16_t* UTF16Chars() const override { return Units(); }
    const char16_t* DirectChars() const override { return Units(); }

private:
    explicit UTF16String(int32_t length) noexcept : length_(length), hash_(0) {}
    const char16_t* Units() const noexcept;

    int32_t length_;
    mutable std::atomic<uint32_t> hash_; // 0 while not computed
};

// Making strings. "Make" forms answer one owned reference; "Auto" forms an autoreleased one.

/// From a zero-terminated UTF-16 text (null raises base::VCNullPtr).
IVCString* MakeString(const char16_t* text);
/// From (units, length).
IVCString* MakeString(const char16_t* units, int32_t length);
/// From (bytes, length, encoding); "decode failed" when the bytes do not decode completely.
IVCString* MakeString(const void* bytes, int32_t length, const util::IVCEncoding* encoding);
/// From UTF-8 text.
IVCString* MakeStringUTF8(const std::string& text);
IVCString* AutoString(const char16_t* text);
IVCString* AutoString(const char16_t* units, int32_t length);
IVCString* AutoString(const void* bytes, int32_t length, const util::IVCEncoding* encoding);
IVCString* AutoStringUTF8(const std::string& text);
/// From bytes of the operating system (UTF-8, or byte for byte when they are not UTF-8); autoreleased.
IVCString* AutoStringNative(const char* bytes, std::size_t length);

/// The interned literal for a static 8-bit text (no ownership involved; the text must live for the whole
/// process). More than 768 distinct literals end the process ("Literal Cache overrun!").
IVCString* MakeLiteral(const char* text, int32_t length);
template <std::size_t N> inline IVCString* MakeLiteral(const char (&text)[N])
{
    return MakeLiteral(text, static_cast<int32_t>(N - 1));
}

/// Replaces every occurrence of target (searching on after each inserted replacement); answers the count.
int32_t ReplaceAll(IVCMutableString* string, const IVCString* target, const IVCString* replacement);

/// The text as UTF-8 (null gives the empty text).
std::string ToUTF8(const IVCString* string);

constexpr std::size_t UTF16String::HeaderBytes() { return sizeof(UTF16String); }

} // namespace data
} // namespace rozozerezeda
