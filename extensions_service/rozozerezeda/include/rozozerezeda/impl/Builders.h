#pragma once
/// Growable UTF-16 and UTF-8 buffers with a built-in buffer, behind strings, formatted messages and log lines.
#include <cstdint>

#include "rozozerezeda/data/String.h"

namespace rozozerezeda {
namespace impl {

/// UTF-16 units in a built-in buffer that move to a heap block (with room for a string header in front)
/// when they outgrow it.
class UTF16Builder : public data::IVCStringAppender
{
public:
    ~UTF16Builder() override;
    UTF16Builder(const UTF16Builder&) = delete;
    UTF16Builder& operator=(const UTF16Builder&) = delete;

    void AppendChars(const char16_t* units, int32_t count) override;
    void AppendSubstring(const data::IVCString* string, int32_t start, int32_t count) override;
    void AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding) override;
    void AppendLatin1(const char* text, int32_t length) override;

    /// index may equal the count; beyond it raises base::VCOutOfRange.
    void InsertChars(int32_t index, const char16_t* units, int32_t count);
    void InsertSubstring(int32_t index, const data::IVCString* string, int32_t start, int32_t count);
    /// The range is checked.
    void DeleteChars(int32_t index, int32_t count);
    void Clear() noexcept { count_ = 0; }
    /// Makes room for n more units.
    void Reserve(int32_t n);

    int32_t Count() const noexcept { return count_; }
    int32_t Capacity() const noexcept { return capacity_; }
    bool InBuiltIn() const noexcept { return chars_ == builtin_; }
    const char16_t* Chars() const noexcept { return chars_; }
    char16_t* Chars() noexcept { return chars_; }
    /// The units with a terminating zero written after them.
    const char16_t* Terminated() noexcept
    {
        chars_[count_] = 0;
        return chars_;
    }
    /// Hands the text over as a new data::UTF16String (owned): a copy of a built-in text, or the heap block
    /// itself, shrunk and turned into the string in place. The builder is left empty on its built-in buffer.
    data::UTF16String* TakeString();

    /// Units of string header room in front of the units of a heap block.
    static int32_t HeaderUnits() noexcept;

protected:
    UTF16Builder(char16_t* builtin, uint16_t builtinCapacity) noexcept;

private:
    void Grow(int32_t n);
    char16_t* MakeGap(int32_t index, int32_t n);

    char16_t* chars_;
    int32_t count_;
    int32_t capacity_;
    uint16_t builtinCapacity_;
    char16_t* builtin_;
};

/// A UTF-16 builder with N built-in units (plus a terminator).
template <int N> class UTF16BuilderT : public UTF16Builder
{
public:
    UTF16BuilderT() noexcept : UTF16Builder(buffer_, N) {}

private:
    char16_t buffer_[N + 1] = {};
};

/// UTF-8 bytes in a built-in buffer that move to a heap block when they outgrow it.
class UTF8Builder : public data::IVCStringAppender
{
public:
    ~UTF8Builder() override;
    UTF8Builder(const UTF8Builder&) = delete;
    UTF8Builder& operator=(const UTF8Builder&) = delete;

    void AppendChars(const char16_t* units, int32_t count) override;
    void AppendSubstring(const data::IVCString* string, int32_t start, int32_t count) override;
    void AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding) override;
    void AppendLatin1(const char* text, int32_t length) override;

    void Clear() noexcept { length_ = 0; }
    void Reserve(int32_t n);
    int32_t Length() const noexcept { return length_; }
    int32_t Capacity() const noexcept { return capacity_; }
    const char* Bytes() const noexcept { return bytes_; }
    /// The bytes with a terminating zero written after them.
    const char* CString() noexcept
    {
        bytes_[length_] = 0;
        return bytes_;
    }

protected:
    UTF8Builder(char* builtin, uint16_t builtinCapacity) noexcept;

private:
    char* bytes_;
    int32_t length_;
    int32_t capacity_;
    uint16_t builtinCapacity_;
    char* builtin_;
};

template <int N> class UTF8BuilderT : public UTF8Builder
{
public:
    UTF8BuilderT() noexcept : UTF8Builder(buffer_, N) {}

private:
    char buffer_[N + 1] = {};
};

} // namespace impl
} // namespace rozozerezeda
