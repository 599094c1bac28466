#pragma once
/// The formatting language: printf-like directives plus "%@" (an object's description) and "%&" (its class
/// name). Arguments travel as a typed list, so a directive never reads more than the argument that was
/// passed, and no directive ever writes through an argument.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {

namespace data { class IVCStringAppender; class IVCString; }

/// One argument of a formatted text.
class FormatArg
{
public:
    enum Kind : uint8_t { kNone, kSigned, kUnsigned, kDouble, kText, kUTF16Text, kObject, kPointer, kNull };

    FormatArg() noexcept : kind_(kNone) { u_.i = 0; }
    FormatArg(std::nullptr_t) noexcept : kind_(kNull) { u_.p = nullptr; }
    FormatArg(bool v) noexcept : kind_(kSigned) { u_.i = v ? 1 : 0; }
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) noexcept : kind_(kSigned) { u_.i = static_cast<int64_t>(v); }
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
    FormatArg(T v) noexcept : kind_(kUnsigned) { u_.u = static_cast<uint64_t>(v); }
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) noexcept : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    FormatArg(double v) noexcept : kind_(kDouble) { u_.d = v; }
    FormatArg(float v) noexcept : kind_(kDouble) { u_.d = v; }
    FormatArg(const char* s) noexcept : kind_(s ? kText : kNull) { u_.s = s; }
    FormatArg(char* s) noexcept : FormatArg(static_cast<const char*>(s)) {}
    FormatArg(const std::string& s) noexcept : kind_(kText) { u_.s = s.c_str(); }
    FormatArg(const char16_t* s) noexcept : kind_(s ? kUTF16Text : kNull) { u_.w = s; }
    FormatArg(char16_t* s) noexcept : FormatArg(static_cast<const char16_t*>(s)) {}
    /// A library object (printed by "%@", "%&" and "%p") or any other pointer (printed by "%p" only).
    template <class T> FormatArg(T* p) noexcept
    {
        if constexpr (std::is_base_of_v<base::VCMemory, std::remove_cv_t<T>>) {
            kind_ = p ? kObject : kNull;
            u_.o = p;
        } else {
            kind_ = p ? kPointer : kNull;
            u_.p = const_cast<const void*>(static_cast<const volatile void*>(p));
        }
    }
    template <class T> FormatArg(const Ref<T>& r) noexcept : FormatArg(r.Get()) {}

    Kind GetKind() const noexcept { return kind_; }
    int64_t Signed() const noexcept { return u_.i; }
    uint64_t Unsigned() const noexcept { return u_.u; }
    double Double() const noexcept { return u_.d; }
    const char* Text() const noexcept { return u_.s; }
    const char16_t* UTF16Text() const noexcept { return u_.w; }
    const base::VCMemory* Object() const noexcept { return u_.o; }
    const void* Pointer() const noexcept { return kind_ == kObject ? static_cast<const void*>(u_.o) : u_.p; }

private:
    Kind kind_;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char* s;
        const char16_t* w;
        const base::VCMemory* o;
        const void* p;
    } u_;
};

/// The argument list of a formatted text: a view of the arguments, in order.
class FormatArgs
{
public:
    FormatArgs() noexcept = default;
    FormatArgs(const FormatArg* items, std::size_t count) noexcept : items_(items), count_(count) {}
    std::size_t Count() const noexcept { return count_; }
    const FormatArg& operator[](std::size_t i) const noexcept { return items_[i]; }

private:
    const FormatArg* items_ = nullptr;
    std::size_t count_ = 0;
};

/// Storage for the arguments of one call.
template <class... A> class FormatArgPack
{
public:
    explicit FormatArgPack(const A&... a) noexcept : items_{FormatArg(a)..., FormatArg()} {}
    FormatArgs Args() const noexcept { return FormatArgs(items_, sizeof...(A)); }

private:
    FormatArg items_[sizeof...(A) + 1];
};

/// Appends the formatted text to the appender. A null format raises base::VCNullPtr; a bad directive
/// raises base::VCIllegalArgument ("'*' not supported as field width", "'*' not supported as field
/// precision", "Invalid format spec"), as does an argument that is missing or does not suit its directive.
void AppendFormatArgs(data::IVCStringAppender& appender, const char* format, const FormatArgs& args);

template <class... A> inline void AppendFormat(data::IVCStringAppender& appender, const char* format, const A&... a)
{
    FormatArgPack<A...> pack(a...);
    AppendFormatArgs(appender, format, pack.Args());
}

/// A new data::UTF16String (owned by the caller) with the formatted text.
data::IVCString* FormatArgsToString(const char* format, const FormatArgs& args);

template <class... A> inline data::IVCString* Format(const char* format, const A&... a)
{
    FormatArgPack<A...> pack(a...);
    return FormatArgsToString(format, pack.Args());
}

/// As Format, autoreleased into the calling thread's innermost pool.
template <class... A> inline data::IVCString* AutoFormat(const char* format, const A&... a)
{
    return AutoRelease(Format(format, a...));
}

} // namespace rozozerezeda
