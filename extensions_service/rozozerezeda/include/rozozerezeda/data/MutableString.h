#pragma once
/// The mutable string.
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/impl/Builders.h"

namespace rozozerezeda {
namespace data {

/// A string whose text lives in a UTF-16 builder with 255 built-in units.
class MutableString final : public IVCMutableString
{
public:
    /// A negative hint raises "size < 0"; the builder reserves room for the hint (clamped).
    explicit MutableString(int32_t capacityHint = 0);
    ~MutableString() override;

    /// A new data::UTF16String with the current text.
    UTF16String* Copy() const override;
    /// Computed on every call.
    uint32_t Hash() const override;
    int32_t Length() const override;
    void GetChars(char16_t* destination, int32_t start, int32_t count) const override;
    /// The units with a terminating zero; valid until the next change.
    const char16_t* UTF16Chars() const override;
    const char16_t* DirectChars() const override;

    void AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding) override;
    void AppendFormatArgs(const char* format, const FormatArgs& args) override;
    void InsertChars(int32_t index, const char16_t* units, int32_t count) override;
    void InsertWString(int32_t index, const char16_t* text) override;
    void InsertSubstring(int32_t index, const IVCString* string, int32_t start, int32_t count) override;
    void InsertString(int32_t index, const IVCString* string) override;
    void DeleteChars(int32_t index, int32_t count) override;
    void Clear() override;
    void Trim() override;
    void ReplaceRange(int32_t index, int32_t count, const IVCString* string) override;
    UTF16String* TakeString() override;

    /// The builder behind the string, as an appender (appending through it changes the string).
    IVCStringAppender& Appender();
    /// The builder's usable capacity in units.
    int32_t Capacity() const;

private:
    mutable impl::UTF16BuilderT<255> builder_;
};

/// An autoreleased data::MutableString holding the string's text.
MutableString* MutableCopy(const IVCString* string);

} // namespace data
} // namespace rozozerezeda
