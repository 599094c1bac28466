/*
 * Implements two string builders that start in a caller-supplied buffer and move to the heap when
 * they outgrow it. UTF16Builder keeps room for a UTF16String header in front of its heap block, so
 * TakeString can turn the block into a string in place and then return the builder to its built-in
 * buffer. UTF8Builder collects bytes, encoding UTF-16 input to UTF-8 and decoding other encodings
 * through a temporary UTF16Builder. Both grow in rounded steps and keep one unit of capacity
 * beyond what they report.
 */
#include "rozozerezeda/impl/Builders.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/util/Encoding.h"

namespace rozozerezeda {
namespace impl {

namespace {
void CheckUnits(const void* p, int32_t count)
{
    // Rejects a negative length, and a null pointer unless the length is zero.
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    if (!p && count)
        base::RaiseNullPtr();
}
} // namespace

// ---- UTF16Builder

int32_t UTF16Builder::HeaderUnits() noexcept
{
    // Rounds the header up to whole units. Example: a 15-byte header takes 8 units.
    return static_cast<int32_t>((data::UTF16String::HeaderBytes() + 1) / 2);
}

UTF16Builder::UTF16Builder(char16_t* builtin, uint16_t builtinCapacity) noexcept
    : chars_(builtin), count_(0), capacity_(builtinCapacity), builtinCapacity_(builtinCapacity), builtin_(builtin)
{
}

UTF16Builder::~UTF16Builder()
{
    // Only a heap block is freed, from its start before the header units.
    if (!InBuiltIn())
        std::free(chars_ - HeaderUnits());
}

void UTF16Builder::Grow(int32_t n)
{
    if (n < 0)
        base::RaiseIllegalArgument("length < 0");
    if (capacity_ - count_ >= n)
        return;
    const int64_t h = HeaderUnits();
    // Example with 8 header units, 10 used and n = 300: (300 + 10 + 256 + 8) & ~255 = 512 units,
    // so capacity is 512 - 8 - 1 = 503. Rounding down drops at most 255 of the added 256, so
    // capacity always reaches count + n.
    const int64_t units = (static_cast<int64_t>(n) + count_ + 256 + h) & ~int64_t(255);
    if (units - h - 1 > INT32_MAX)
        base::RaiseOutOfMemory();
    const std::size_t bytes = static_cast<std::size_t>(units) * 2;
    char16_t* block;
    // Leaving the built-in buffer copies the used units to just after the header. The realloc path
    // already has them in place.
    if (InBuiltIn()) {
        block = static_cast<char16_t*>(std::calloc(1, bytes));
        if (!block)
            base::RaiseOutOfMemory();
        std::memcpy(block + h, chars_, static_cast<std::size_t>(count_) * 2);
    } else {
        block = static_cast<char16_t*>(std::realloc(chars_ - h, bytes));
        if (!block)
            base::RaiseOutOfMemory();
    }
    chars_ = block + h;
    capacity_ = static_cast<int32_t>(units - h - 1);
}

void UTF16Builder::Reserve(int32_t n) { Grow(n); }

char16_t* UTF16Builder::MakeGap(int32_t index, int32_t n)
{
    Grow(n);
    // Shifts the tail right by n to open a gap at index. Callers check index and fill the gap
    // themselves.
    std::memmove(chars_ + index + n, chars_ + index, static_cast<std::size_t>(count_ - index) * 2);
    count_ += n;
    return chars_ + index;
}

void UTF16Builder::AppendChars(const char16_t* units, int32_t count) { InsertChars(count_, units, count); }

void UTF16Builder::AppendSubstring(const data::IVCString* string, int32_t start, int32_t count)
{
    InsertSubstring(count_, string, start, count);
}

void UTF16Builder::AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding)
{
    CheckUnits(bytes, length);
    base::CheckNotNull(encoding);
    const auto* b = static_cast<const uint8_t*>(bytes);
    const int32_t n = encoding->DecodedLength(b, length);
    Grow(n);
    int32_t written = 0;
    // written is kept even when decoding stops early, so units decoded before the failure stay in
    // the builder when it raises.
    const int32_t consumed = encoding->DecodeBytes(b, length, chars_ + count_, n, &written);
    count_ += written;
    if (consumed < length)
        base::RaiseIllegalArgument("decode failed");
}

void UTF16Builder::AppendLatin1(const char* text, int32_t length)
{
    CheckUnits(text, length);
    Grow(length);
    // Each byte becomes the unit of equal value, 0 to 255.
    for (int32_t i = 0; i < length; ++i)
        chars_[count_ + i] = static_cast<unsigned char>(text[i]);
    count_ += length;
}

void UTF16Builder::InsertChars(int32_t index, const char16_t* units, int32_t count)
{
    if (index < 0 || index > count_)
        base::RaiseOutOfRange("Index out of bounds %d  [%d:%d]", index, 0, count_ + 1);
    CheckUnits(units, count);
    if (count == 0)
        return;
    // A source inside this builder is copied first, because Grow may move the buffer and MakeGap
    // shifts the units it points at.
    if (units >= chars_ && units < chars_ + capacity_) { // from this builder itself
        std::u16string copy(units, static_cast<std::size_t>(count));
        std::memcpy(MakeGap(index, count), copy.data(), static_cast<std::size_t>(count) * 2);
        return;
    }
    std::memcpy(MakeGap(index, count), units, static_cast<std::size_t>(count) * 2);
}

void UTF16Builder::InsertSubstring(int32_t index, const data::IVCString* string, int32_t start, int32_t count)
{
    if (index < 0 || index > count_)
        base::RaiseOutOfRange("Index out of bounds %d  [%d:%d]", index, 0, count_ + 1);
    base::CheckNotNull(string);
    base::CheckRange(start, count, string->Length());
    if (count == 0)
        return;
    const char16_t* direct = string->DirectChars();
    if (direct && direct >= chars_ && direct <= chars_ + capacity_) { // from this builder itself
        std::u16string copy(direct + start, static_cast<std::size_t>(count));
        std::memcpy(MakeGap(index, count), copy.data(), static_cast<std::size_t>(count) * 2);
        return;
    }
    // Other strings write straight into the gap.
    string->GetChars(MakeGap(index, count), start, count);
}

void UTF16Builder::DeleteChars(int32_t index, int32_t count)
{
    base::CheckRange(index, count, count_);
    // Moves the tail left over the deleted range.
    std::memmove(chars_ + index, chars_ + index + count, static_cast<std::size_t>(count_ - index - count) * 2);
    count_ -= count;
}

data::UTF16String* UTF16Builder::TakeString()
{
    data::UTF16String* s;
    if (InBuiltIn()) {
        // Text in the built-in buffer is copied into a new string.
        s = data::UTF16String::Make(chars_, count_);
    } else {
        const int32_t h = HeaderUnits();
        void* block = chars_ - h;
        // The heap block is shrunk to header, units and one terminator unit. If realloc fails, the
        // larger block is used as is.
        const std::size_t exact = data::UTF16String::HeaderBytes() + 2 * static_cast<std::size_t>(count_) + 2;
        if (void* shrunk = std::realloc(block, exact))
            block = shrunk;
        s = data::UTF16String::FromBlock(block, count_);
    }
    // The builder goes back to its built-in buffer, empty and ready for reuse.
    chars_ = builtin_;
    count_ = 0;
    capacity_ = builtinCapacity_;
    return s;
}

// ---- UTF8Builder

UTF8Builder::UTF8Builder(char* builtin, uint16_t builtinCapacity) noexcept
    : bytes_(builtin), length_(0), capacity_(builtinCapacity), builtinCapacity_(builtinCapacity), builtin_(builtin)
{
}

UTF8Builder::~UTF8Builder()
{
    if (bytes_ != builtin_)
        std::free(bytes_);
}

void UTF8Builder::Reserve(int32_t n)
{
    if (n < 0)
        base::RaiseIllegalArgument("length < 0");
    if (capacity_ - length_ >= n)
        return;
    // Example: 100 bytes used and n = 1000 give (1000 + 100 + 512) & ~511 = 1536 bytes, a capacity
    // of 1535.
    const int64_t size = (static_cast<int64_t>(n) + length_ + 512) & ~int64_t(511);
    if (size - 1 > INT32_MAX)
        base::RaiseOutOfMemory();
    char* block;
    if (bytes_ == builtin_) {
        block = static_cast<char*>(std::calloc(1, static_cast<std::size_t>(size)));
        if (!block)
            base::RaiseOutOfMemory();
        std::memcpy(block, bytes_, static_cast<std::size_t>(length_));
    } else {
        block = static_cast<char*>(std::realloc(bytes_, static_cast<std::size_t>(size)));
        if (!block)
            base::RaiseOutOfMemory();
    }
    bytes_ = block;
    capacity_ = static_cast<int32_t>(size - 1);
}

void UTF8Builder::AppendChars(const char16_t* units, int32_t count)
{
    CheckUnits(units, count);
    const auto* utf8 = util::UTF8::Instance();
    // Measuring the encoded length first lets one Reserve cover the whole write.
    const int32_t n = utf8->EncodedLength(units, count, 0);
    Reserve(n);
    int32_t written = 0;
    utf8->EncodeUnits(units, count, 0, reinterpret_cast<uint8_t*>(bytes_ + length_), n, &written);
    length_ += written;
}

void UTF8Builder::AppendSubstring(const data::IVCString* string, int32_t start, int32_t count)
{
    base::CheckNotNull(string);
    const auto* utf8 = util::UTF8::Instance();
    int32_t needed = 0;
    // The first Encode has no buffer and only reports the byte count needed; the second one
    // writes.
    string->Encode(start, count, utf8, 0, nullptr, 0, &needed);
    Reserve(needed);
    int32_t written = 0;
    string->Encode(start, count, utf8, 0, bytes_ + length_, needed, &written);
    length_ += written;
}

void UTF8Builder::AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding)
{
    CheckUnits(bytes, length);
    base::CheckNotNull(encoding);
    // ASCII and UTF-8 input is already UTF-8, so its bytes are copied unchanged.
    if (encoding == util::ASCII::Instance() || encoding == util::UTF8::Instance()) {
        AppendLatin1(static_cast<const char*>(bytes), length);
        return;
    }
    // Other encodings decode to UTF-16 in a builder with 255 built-in units, then encode to UTF-8.
    UTF16BuilderT<255> units;
    units.AppendBytes(bytes, length, encoding);
    AppendChars(units.Chars(), units.Count());
}

void UTF8Builder::AppendLatin1(const char* text, int32_t length)
{
    CheckUnits(text, length);
    Reserve(length);
    if (length)
        std::memcpy(bytes_ + length_, text, static_cast<std::size_t>(length));
    length_ += length;
}

} // namespace impl
} // namespace rozozerezeda
