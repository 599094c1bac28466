/*
 * Implements the generic IVCString operations for any subclass through Length, GetChars and
 * DirectChars. When DirectChars gives a contiguous buffer they use it directly; otherwise they
 * copy through 64-unit stack windows. UTF16String is the immutable form: its units live in
 * trailing bytes after the object, and its hash is cached. Factory functions build owned strings,
 * or ones handed to AutoRelease, from UTF-16 text, encoded bytes or std::string. ReplaceAll
 * rewrites a mutable string through its Find and ReplaceRange, and ToUTF8 converts back to
 * std::string. UTF16Chars and CString return buffers from base::AutoreleasedMemory.
 */
#include "rozozerezeda/data/String.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rozozerezeda/base/Allocators.h"
#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/MutableString.h"
#include "rozozerezeda/impl/Builders.h"
#include "rozozerezeda/impl/ContentHash.h"
#include "rozozerezeda/util/Encoding.h"

namespace rozozerezeda {
namespace data {

namespace {
// The window size for copying through GetChars; it bounds stack use whatever the string's length.
constexpr int32_t kWindow = 64;

/// The string's units: its own, or a copy kept in storage.
const char16_t* UnitsOf(const IVCString* s, std::u16string& storage)
{
    // Copies only when there is no direct pointer; the result is used only while storage and s are
    // alive.
    if (const char16_t* units = s->DirectChars())
        return units;
    storage.resize(static_cast<std::size_t>(s->Length()));
    s->GetChars(storage.data(), 0, s->Length());
    return storage.data();
}

int32_t TextLength(const char16_t* text)
{
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}
} // namespace

// ---- IVCStringAppender

IVCStringAppender::~IVCStringAppender() = default;

void IVCStringAppender::AppendString(const IVCString* string)
{
    base::CheckNotNull(string);
    AppendSubstring(string, 0, string->Length());
}

void IVCStringAppender::AppendCString(const char* text)
{
    base::CheckNotNull(text);
    const std::size_t n = std::strlen(text);
    // A longer length would turn negative when cast to int32_t.
    if (n > INT32_MAX)
        base::RaiseIllegalArgument("length < 0");
    AppendLatin1(text, static_cast<int32_t>(n));
}

// ---- IVCString: the generic operations

uint32_t IVCString::HashUnits(const char16_t* units, int32_t n) noexcept
{
    impl::ContentHash h;
    h.AddUnits(units, static_cast<std::size_t>(n));
    return h.Finish();
}

uint32_t IVCString::HashBytes(const char* bytes, int32_t n) noexcept
{
    impl::ContentHash h;
    h.AddLatin1(reinterpret_cast<const uint8_t*>(bytes), static_cast<std::size_t>(n));
    return h.Finish();
}

uint32_t IVCString::Hash() const
{
    const int32_t n = Length();
    if (const char16_t* units = DirectChars())
        return HashUnits(units, n);
    impl::ContentHash h;
    char16_t window[64];
    // Example: n = 150 gives windows of 64, 64 and 22 units.
    for (int32_t start = 0; start < n; start += 64) {
        const int32_t count = n - start < 64 ? n - start : 64;
        GetChars(window, start, count);
        h.AddUnits(window, static_cast<std::size_t>(count));
    }
    return h.Finish();
}

bool IVCString::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    // Equality compares UTF-16 code units: identity first, then type, then length, then content.
    const auto* s = dynamic_cast<const IVCString*>(other);
    if (!s)
        return false;
    const int32_t n = Length();
    if (s->Length() != n)
        return false;
    const char16_t* a = DirectChars();
    const char16_t* b = s->DirectChars();
    // With mixed strings, the direct side is read in place and only the other side is copied into
    // its window.
    if (a && b)
        return std::memcmp(a, b, static_cast<std::size_t>(n) * 2) == 0;
    char16_t wa[kWindow], wb[kWindow];
    for (int32_t i = 0; i < n; i += kWindow) {
        const int32_t k = std::min(kWindow, n - i);
        // The comma operator fills the window and then yields it as the pointer.
        const char16_t* pa = a ? a + i : (GetChars(wa, i, k), wa);
        const char16_t* pb = b ? b + i : (s->GetChars(wb, i, k), wb);
        if (std::memcmp(pa, pb, static_cast<std::size_t>(k) * 2) != 0)
            return false;
    }
    return true;
}

void IVCString::Describe(IVCStringAppender& appender) const { appender.AppendSubstring(this, 0, Length()); }

const char* IVCString::UTF8String() const { return CString(util::UTF8::Instance()); }

char16_t IVCString::CharAt(int32_t index) const
{
    base::CheckIndex(index, Length());
    char16_t unit;
    GetChars(&unit, index, 1);
    return unit;
}

const char16_t* IVCString::UTF16Chars() const
{
    const int32_t n = Length();
    // n + 1 units, so the zero terminator written below fits.
    auto* units = static_cast<char16_t*>(
        base::AutoreleasedMemory((static_cast<std::size_t>(n) + 1) * 2, base::Malloc::Instance()));
    GetChars(units, 0, n);
    units[n] = 0;
    return units;
}

int32_t IVCString::Encode(int32_t start, int32_t count, const util::IVCEncoding* encoding, uint8_t replacement,
                          void* destination, int32_t destinationSize, int32_t* bytesWritten) const
{
    base::CheckNotNull(encoding);
    base::CheckRange(start, count, Length());
    auto* dest = static_cast<uint8_t*>(destination);
    // With a direct buffer the encoding handles the whole range in one call, including its own
    // bytesWritten.
    if (const char16_t* units = DirectChars())
        return encoding->EncodeUnits(units + start, count, replacement, dest, destinationSize, bytesWritten);
    int32_t consumed = 0;
    int32_t written = 0;
    char16_t window[kWindow];
    while (consumed < count) {
        const int32_t k = std::min(kWindow, count - consumed);
        GetChars(window, start + consumed, k);
        int32_t w = 0;
        const int32_t used =
            encoding->EncodeUnits(window, k, replacement, dest ? dest + written : nullptr, destinationSize - written, &w);
        consumed += used;
        written += w;
        // The encoding took only part of the window, for example because the destination is full,
        // so the rest is not attempted and consumed reports how far it got.
        if (used < k)
            break;
    }
    if (bytesWritten)
        *bytesWritten = written;
    return consumed;
}

bool IVCString::GetCString(char* buffer, int32_t bufferSize, const util::IVCEncoding* encoding) const
{
    base::CheckNotNull(buffer);
    if (bufferSize < 1)
        base::RaiseIllegalArgument("size < 1");
    const int32_t n = Length();
    int32_t written = 0;
    // One byte is held back for the terminator, so the buffer is always terminated; false means
    // the text was cut short.
    const int32_t consumed = Encode(0, n, encoding, 0, buffer, bufferSize - 1, &written);
    buffer[written] = 0;
    return consumed == n;
}

const char* IVCString::CString(const util::IVCEncoding* encoding) const
{
    base::CheckNotNull(encoding);
    const int32_t n = Length();
    // MaxBytesFor gives the worst-case size, so a complete encode always fits, and + 1 holds the
    // terminator.
    const int64_t size = encoding->MaxBytesFor(n);
    if (size >= INT32_MAX)
        base::RaiseOutOfMemory();
    auto* buffer = static_cast<char*>(
        base::AutoreleasedMemory(static_cast<std::size_t>(size) + 1, base::Malloc::Instance()));
    int32_t written = 0;
    if (Encode(0, n, encoding, 0, buffer, static_cast<int32_t>(size), &written) < n)
        base::RaiseError("IVCString::CString failed");
    buffer[written] = 0;
    return buffer;
}

Range IVCString::Find(const IVCString* needle, int32_t start, int32_t count) const
{
    base::CheckNotNull(needle);
    const int32_t n = Length();
    if (count < 0 || start < 0 || start > n || count > n - start)
        base::RaiseOutOfRange("Index out of bounds %d  [%d:%d]", start < 0 || start > n ? start : start + count, 0, n);
    const int32_t m = needle->Length();
    // An empty needle matches at start; a needle longer than the searched span cannot match.
    if (m == 0)
        return Range{start, 0};
    if (m > count)
        return Range{-1, 0};
    std::u16string hayStorage, patStorage;
    const char16_t* hay = UnitsOf(this, hayStorage);
    const char16_t* pat = UnitsOf(needle, patStorage);
    const char16_t* end = hay + start + count;
    const char16_t* found = std::search(hay + start, end, pat, pat + m);
    if (found == end)
        return Range{-1, 0};
    // The location counts from the start of the whole string, not from start.
    return Range{static_cast<int32_t>(found - hay), m};
}

bool IVCString::StartsWith(const IVCString* prefix) const
{
    base::CheckNotNull(prefix);
    const int32_t m = prefix->Length();
    if (m > Length())
        return false;
    std::u16string a, b;
    return std::memcmp(UnitsOf(this, a), UnitsOf(prefix, b), static_cast<std::size_t>(m) * 2) == 0;
}

bool IVCString::EndsWith(const IVCString* suffix) const
{
    base::CheckNotNull(suffix);
    const int32_t m = suffix->Length();
    const int32_t n = Length();
    if (m > n)
        return false;
    std::u16string a, b;
    // The suffix is compared against the last m units.
    return std::memcmp(UnitsOf(this, a) + (n - m), UnitsOf(suffix, b), static_cast<std::size_t>(m) * 2) == 0;
}

// ---- UTF16String

UTF16String* UTF16String::Make(const char16_t* units, int32_t length)
{
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    if (!units && length)
        base::RaiseNullPtr();
    // Room for length units plus a terminator. calloc's zero fill supplies that terminator, since
    // only length units are copied. Example: length 3 gives 8 trailing bytes.
    const std::size_t bytes = (static_cast<std::size_t>(length) + 1) * 2;
    auto* s = new (base::TrailingBytes{bytes}) UTF16String(length);
    if (length)
        std::memcpy(const_cast<char16_t*>(s->Units()), units, static_cast<std::size_t>(length) * 2);
    return s;
}

// The caller gives a block with room for the object and length + 1 units; it is not assumed
// zeroed, so the terminator is written here.
UTF16String* UTF16String::FromBlock(void* block, int32_t length)
{
    auto* s = new (block) UTF16String(length);
    const_cast<char16_t*>(s->Units())[length] = 0;
    return s;
}

const char16_t* UTF16String::Units() const noexcept
{
    // The units start right after the object, in the bytes added by Make's allocation.
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + sizeof(UTF16String));
}

// The string is immutable, so copying only retains it.
UTF16String* UTF16String::Copy() const { return Retain(const_cast<UTF16String*>(this)); }

uint32_t UTF16String::Hash() const
{
    uint32_t h = hash_.load(std::memory_order_relaxed);
    // 0 means not yet computed. Racing threads compute the same value, so relaxed order is enough;
    // a string whose hash really is 0 recomputes it each time.
    if (h == 0) {
        h = HashUnits(Units(), length_);
        hash_.store(h, std::memory_order_relaxed);
    }
    return h;
}

void UTF16String::GetChars(char16_t* destination, int32_t start, int32_t count) const
{
    base::CheckRange(start, count, length_);
    if (count && !destination)
        base::RaiseNullPtr();
    if (count)
        std::memcpy(destination, Units() + start, static_cast<std::size_t>(count) * 2);
}

// ---- Making strings

IVCString* MakeString(const char16_t* text)
{
    base::CheckNotNull(text);
    return UTF16String::Make(text, TextLength(text));
}

IVCString* MakeString(const char16_t* units, int32_t length) { return UTF16String::Make(units, length); }

IVCString* MakeString(const void* bytes, int32_t length, const util::IVCEncoding* encoding)
{
    // Short ASCII text in UTF-8 (request names, argument keys, most paths) needs no decoding.
    if (encoding == util::UTF8::Instance() && length >= 0 && length <= 255 && bytes) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        char16_t units[255];
        int32_t i = 0;
        while (i < length && b[i] < 0x80) {
            units[i] = b[i];
            ++i;
        }
        if (i == length)
            return UTF16String::Make(units, length);
    }
    impl::UTF16BuilderT<255> builder;
    builder.AppendBytes(bytes, length, encoding);
    return builder.TakeString();
}

IVCString* MakeStringUTF8(const std::string& text)
{
    if (text.size() > INT32_MAX)
        base::RaiseOutOfMemory();
    return MakeString(text.data(), static_cast<int32_t>(text.size()), util::UTF8::Instance());
}

IVCString* AutoString(const char16_t* text) { return AutoRelease(MakeString(text)); }
IVCString* AutoString(const char16_t* units, int32_t length) { return AutoRelease(MakeString(units, length)); }
IVCString* AutoString(const void* bytes, int32_t length, const util::IVCEncoding* encoding)
{
    return AutoRelease(MakeString(bytes, length, encoding));
}
IVCString* AutoStringUTF8(const std::string& text) { return AutoRelease(MakeStringUTF8(text)); }

IVCString* AutoStringNative(const char* bytes, std::size_t length)
{
    if (length > INT32_MAX)
        base::RaiseOutOfMemory();
    const auto n = static_cast<int32_t>(length);
    const auto* utf8 = util::UTF8::Instance();
    // Decoding with no output buffer only checks the bytes: getting n back means the whole input
    // is valid UTF-8.
    if (utf8->DecodeBytes(reinterpret_cast<const uint8_t*>(bytes), n, nullptr, 0, nullptr) == n)
        return AutoString(bytes, n, utf8);
    return AutoString(bytes, n, util::ASCII::Instance()); // byte for byte
}

int32_t ReplaceAll(IVCMutableString* string, const IVCString* target, const IVCString* replacement)
{
    base::CheckNotNull(string);
    base::CheckNotNull(target);
    base::CheckNotNull(replacement);
    int32_t replaced = 0;
    int32_t position = 0;
    const int32_t step = replacement->Length();
    // An empty target would be found at every position without end.
    if (target->Length() == 0)
        return 0;
    while (position <= string->Length()) {
        const Range r = string->Find(target, position, string->Length() - position);
        if (r.location < 0)
            break;
        string->ReplaceRange(r.location, r.length, replacement);
        ++replaced;
        // The search resumes after the inserted replacement so it is never searched again.
        // Example: "aaa", target "a", replacement "aa": matches at 0, 2 and 4, giving "aaaaaa" and
        // a result of 3.
        position = r.location + step;
    }
    return replaced;
}

std::string ToUTF8(const IVCString* string)
{
    // A null string gives an empty std::string, not an error.
    if (!string)
        return std::string();
    impl::UTF8BuilderT<1023> builder;
    builder.AppendString(string);
    return std::string(builder.Bytes(), static_cast<std::size_t>(builder.Length()));
}

} // namespace data
} // namespace rozozerezeda
