/*
 * Implements a mutable UTF-16 string that forwards nearly every operation to its builder_ member.
 * Argument checks such as ranges and nulls are done here for some operations before delegating.
 * MutableCopy builds an autoreleased mutable copy of any string.
 */
#include "rozozerezeda/data/MutableString.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/impl/HashMap.h"

namespace rozozerezeda {
namespace data {

MutableString::MutableString(int32_t capacityHint)
{
    // A negative hint raises; a large one is clamped to impl::HashMap::kMaxCapacityHint, so at
    // most that many units are reserved up front.
    if (capacityHint < 0)
        base::RaiseIllegalArgument("size < 0");
    builder_.Reserve(std::min(capacityHint, impl::HashMap::kMaxCapacityHint));
}

MutableString::~MutableString() = default;

// UTF16String::Make copies the units, so later edits to this string do not change the copy.
UTF16String* MutableString::Copy() const { return UTF16String::Make(builder_.Chars(), builder_.Count()); }

// Computed from the content on every call, not cached as UTF16String does, because the content can
// change.
uint32_t MutableString::Hash() const { return HashUnits(builder_.Chars(), builder_.Count()); }

int32_t MutableString::Length() const { return builder_.Count(); }

void MutableString::GetChars(char16_t* destination, int32_t start, int32_t count) const
{
    // The range is checked first; a null destination raises only when count is non-zero. Each unit
    // is 2 bytes, hence count * 2.
    base::CheckRange(start, count, builder_.Count());
    if (count && !destination)
        base::RaiseNullPtr();
    if (count)
        std::memcpy(destination, builder_.Chars() + start, static_cast<std::size_t>(count) * 2);
}

// Both return the builder's zero-terminated buffer, so IVCString's generic Equals, Encode and Find
// take their direct path instead of copying through GetChars.
const char16_t* MutableString::UTF16Chars() const { return builder_.Terminated(); }

const char16_t* MutableString::DirectChars() const { return builder_.Terminated(); }

void MutableString::AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding)
{
    builder_.AppendBytes(bytes, length, encoding);
}

void MutableString::AppendFormatArgs(const char* format, const FormatArgs& args)
{
    rozozerezeda::AppendFormatArgs(builder_, format, args);
}

void MutableString::InsertChars(int32_t index, const char16_t* units, int32_t count)
{
    builder_.InsertChars(index, units, count);
}

void MutableString::InsertWString(int32_t index, const char16_t* text)
{
    base::CheckNotNull(text);
    // The length is found by scanning to the first zero unit; the terminator itself is not
    // inserted.
    int32_t n = 0;
    while (text[n])
        ++n;
    builder_.InsertChars(index, text, n);
}

void MutableString::InsertSubstring(int32_t index, const IVCString* string, int32_t start, int32_t count)
{
    builder_.InsertSubstring(index, string, start, count);
}

void MutableString::InsertString(int32_t index, const IVCString* string)
{
    base::CheckNotNull(string);
    builder_.InsertSubstring(index, string, 0, string->Length());
}

void MutableString::DeleteChars(int32_t index, int32_t count) { builder_.DeleteChars(index, count); }

void MutableString::Clear() { builder_.Clear(); }

// Trailing space is cut first, then leading space is scanned only up to the new end. Example: "
// ab  " (6 units): end goes 6→4 and 2 units are deleted at the end; start goes 0→2 and 2 units are
// deleted at the front, leaving "ab".
void MutableString::Trim()
{
    const char16_t* units = builder_.Chars();
    int32_t end = builder_.Count();
    while (end > 0 && std::iswspace(static_cast<wint_t>(units[end - 1])))
        --end;
    builder_.DeleteChars(end, builder_.Count() - end);
    int32_t start = 0;
    while (start < end && std::iswspace(static_cast<wint_t>(units[start])))
        ++start;
    builder_.DeleteChars(0, start);
}

void MutableString::ReplaceRange(int32_t index, int32_t count, const IVCString* string)
{
    base::CheckNotNull(string);
    base::CheckRange(index, count, builder_.Count());
    // Replacing with itself needs a copy first, because deleting the range would change the
    // source. Example: "abc", replace (1,1) with itself: the copy is "abc", deleting gives "ac",
    // inserting at 1 gives "aabcc".
    if (string == this) {
        std::u16string copy(builder_.Chars(), static_cast<std::size_t>(builder_.Count()));
        builder_.DeleteChars(index, count);
        builder_.InsertChars(index, copy.data(), static_cast<int32_t>(copy.size()));
        return;
    }
    builder_.DeleteChars(index, count);
    builder_.InsertSubstring(index, string, 0, string->Length());
}

UTF16String* MutableString::TakeString() { return builder_.TakeString(); }

// Appends through this reference go straight into this string's content.
IVCStringAppender& MutableString::Appender() { return builder_; }

int32_t MutableString::Capacity() const { return builder_.Capacity(); }

MutableString* MutableCopy(const IVCString* string)
{
    base::CheckNotNull(string);
    // The hint equals the source length, so the insert needs no growth within the clamp. The Ref
    // owns the object until Detach, so an exception from InsertString frees it.
    Ref<MutableString> copy(new MutableString(string->Length()));
    copy->InsertString(0, string);
    return AutoRelease(copy.Detach());
}

} // namespace data
} // namespace rozozerezeda
