/*
 * Implements the library's printf-like formatter. AppendFormatArgs walks the format, copies
 * literal text in runs, turns each newline into CRLF, and parses each % directive into a
 * Directive, then hands the next argument to a handler chosen by the conversion letter. Numbers
 * are printed by rebuilding a C directive for snprintf, text is appended directly, and %@ and %&
 * describe an object or print its class name. Arguments are taken strictly in order; a kind
 * mismatch, a missing argument or a malformed directive raises IllegalArgument.
 */
#include "rozozerezeda/Format.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/impl/Builders.h"

namespace rozozerezeda {

namespace {

// The longest directive accepted, counted from the % through the conversion letter.
constexpr int kMaxDirective = 15;
constexpr long kMaxField = 65535; // widths and precisions beyond this are refused
constexpr char kBlanks[] = "                ";

[[noreturn]] void InvalidSpec() { base::RaiseIllegalArgument("Invalid format spec"); }
[[noreturn]] void BadArgument() { base::RaiseIllegalArgument("Invalid format argument"); }

// Appends count blanks in slices of at most 16 taken from kBlanks; a zero or negative count
// appends nothing.
void Pad(data::IVCStringAppender& appender, long count)
{
    while (count > 0) {
        const int n = count > 16 ? 16 : static_cast<int>(count);
        appender.AppendLatin1(kBlanks, n);
        count -= n;
    }
}

// One parsed directive. width and precision are -1 when absent, and longs and shorts count the l
// and h letters seen.
struct Directive
{
    std::string flags;
    long width = -1;
    long precision = -1;
    std::string widthText; // as written (a leading "0" asks for zero padding)
    int longs = 0;
    int shorts = 0;
    char conversion = 0;
    bool leftJustify = false;

    /// The directive for the bounded formatter, with the given length letters and conversion.
    std::string Spec(const char* lengthLetters, char conversionChar) const
    {
        // Flags, width and precision are copied as parsed. The caller supplies the length letters
        // so the spec matches the C type it passes to snprintf.
        std::string s = "%" + flags;
        s += widthText;
        if (precision >= 0)
            s += "." + std::to_string(precision);
        s += lengthLetters;
        s += conversionChar;
        return s;
    }
};

// Output longer than 255 bytes is cut to 255, and an encoding error from snprintf appends nothing.
template <class T> void AppendBounded(data::IVCStringAppender& appender, const std::string& spec, T value)
{
    char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
#pragma GCC diagnostic pop
    if (n < 0)
        return;
    if (n >= static_cast<int>(sizeof buffer))
        n = sizeof buffer - 1;
    appender.AppendLatin1(buffer, n);
}

// Raises when the format has more directives than there are arguments; next advances only when an
// argument is returned.
const FormatArg& NextArg(const FormatArgs& args, std::size_t& next)
{
    if (next >= args.Count())
        base::RaiseIllegalArgument("Missing format argument");
    return args[next++];
}

// Signed and unsigned arguments are both taken as their 64-bit pattern and then narrowed by the
// length letters.
void AppendInteger(data::IVCStringAppender& appender, const Directive& d, const FormatArg& arg)
{
    uint64_t bits;
    switch (arg.GetKind()) {
    case FormatArg::kSigned: bits = static_cast<uint64_t>(arg.Signed()); break;
    case FormatArg::kUnsigned: bits = arg.Unsigned(); break;
    default: BadArgument();
    }
    const char c = d.conversion;
    if (c == 'c') {
        const char ch = static_cast<char>(bits & 0xFF);
        appender.AppendLatin1(&ch, 1);
        return;
    }
    if (c == 'C') {
        const char16_t unit = static_cast<char16_t>(bits & 0xFFFF);
        appender.AppendChars(&unit, 1);
        return;
    }
    // The value takes the width its length letters ask for: "ll" 64 bits, "h" 16, "hh" 8, otherwise 32.
    const bool isSigned = c == 'd' || c == 'i';
    // The spec is always rebuilt with ll so it matches the long long values passed below. Example:
    // %hhd with 300 keeps the low byte 0x2C and prints 44, and %hu with -1 prints 65535.
    const std::string spec = d.Spec("ll", c);
    if (d.longs >= 2) {
        if (isSigned)
            AppendBounded(appender, spec, static_cast<long long>(bits));
        else
            AppendBounded(appender, spec, static_cast<unsigned long long>(bits));
    } else if (d.shorts >= 2) {
        if (isSigned)
            AppendBounded(appender, spec, static_cast<long long>(static_cast<int8_t>(bits)));
        else
            AppendBounded(appender, spec, static_cast<unsigned long long>(static_cast<uint8_t>(bits)));
    } else if (d.shorts == 1) {
        if (isSigned)
            AppendBounded(appender, spec, static_cast<long long>(static_cast<int16_t>(bits)));
        else
            AppendBounded(appender, spec, static_cast<unsigned long long>(static_cast<uint16_t>(bits)));
    } else {
        if (isSigned)
            AppendBounded(appender, spec, static_cast<long long>(static_cast<int32_t>(bits)));
        else
            AppendBounded(appender, spec, static_cast<unsigned long long>(static_cast<uint32_t>(bits)));
    }
}

// Integer arguments are converted to double, so %f with 3 prints 3.000000.
void AppendDouble(data::IVCStringAppender& appender, const Directive& d, const FormatArg& arg)
{
    double value;
    switch (arg.GetKind()) {
    case FormatArg::kDouble: value = arg.Double(); break;
    case FormatArg::kSigned: value = static_cast<double>(arg.Signed()); break;
    case FormatArg::kUnsigned: value = static_cast<double>(arg.Unsigned()); break;
    default: BadArgument();
    }
    AppendBounded(appender, d.Spec("", d.conversion), value);
}

// Handles %s for narrow text and %S for UTF-16, and prints (null) for a null argument whatever the
// width.
void AppendText(data::IVCStringAppender& appender, const Directive& d, const FormatArg& arg)
{
    const bool wide = d.conversion == 'S';
    if (arg.GetKind() == FormatArg::kNull) {
        appender.AppendLatin1("(null)", 6);
        return;
    }
    if (arg.GetKind() != (wide ? FormatArg::kUTF16Text : FormatArg::kText))
        BadArgument();
    // n counts characters up to the terminator or the precision, whichever comes first.
    long n = 0;
    if (wide) {
        const char16_t* s = arg.UTF16Text();
        while ((d.precision < 0 || n < d.precision) && s[n])
            ++n;
    } else {
        const char* s = arg.Text();
        n = static_cast<long>(d.precision < 0 ? std::strlen(s) : strnlen(s, static_cast<std::size_t>(d.precision)));
    }
    if (n > INT32_MAX)
        base::RaiseOutOfMemory();
    // Blanks fill the rest of the width, on the left by default or on the right with the - flag;
    // %-5s with ab gives ab followed by three blanks.
    const long pad = d.width > n ? d.width - n : 0;
    if (!d.leftJustify)
        Pad(appender, pad);
    if (wide)
        appender.AppendChars(arg.UTF16Text(), static_cast<int32_t>(n));
    else
        appender.AppendLatin1(arg.Text(), static_cast<int32_t>(n));
    if (d.leftJustify)
        Pad(appender, pad);
}

// Text arguments print the address of their characters; the other accepted kinds print Pointer().
void AppendPointer(data::IVCStringAppender& appender, const Directive& d, const FormatArg& arg)
{
    switch (arg.GetKind()) {
    case FormatArg::kNull: appender.AppendLatin1("(null)", 6); return;
    case FormatArg::kPointer:
    case FormatArg::kObject:
    case FormatArg::kText:
    case FormatArg::kUTF16Text: break;
    default: BadArgument();
    }
    const void* p = arg.GetKind() == FormatArg::kText        ? static_cast<const void*>(arg.Text())
                    : arg.GetKind() == FormatArg::kUTF16Text ? static_cast<const void*>(arg.UTF16Text())
                                                             : arg.Pointer();
    // "%n" is read as a pointer conversion: it prints the address and never writes through it.
    AppendBounded(appender, d.Spec("", 'p'), p);
}

// %& prints only the object's dynamic class name. %@ asks an IVCType to describe itself, and any
// other object falls back to its class name and address.
void AppendObject(data::IVCStringAppender& appender, char conversion, const FormatArg& arg)
{
    if (arg.GetKind() == FormatArg::kNull) {
        appender.AppendLatin1("(null)", 6);
        return;
    }
    if (arg.GetKind() != FormatArg::kObject)
        BadArgument();
    const base::VCMemory* object = arg.Object();
    if (conversion == '&') {
        appender.AppendCString(ClassNameOf(typeid(*object)));
        return;
    }
    if (const auto* typed = dynamic_cast<const IVCType*>(object))
        typed->Describe(appender);
    else
        AppendFormat(appender, "<%& %#p>", object, object);
}

// Stops adding digits once the value passes kMaxField, so it cannot overflow, but still consumes
// every digit; 70000 is read whole and then refused.
long ReadNumber(const char*& p)
{
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value <= kMaxField)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (value > kMaxField)
        InvalidSpec();
    return value;
}

} // namespace

void AppendFormatArgs(data::IVCStringAppender& appender, const char* format, const FormatArgs& args)
{
    if (!format)
        base::RaiseNullPtr();
    // run marks the start of literal text not yet appended. Each directive flushes it first, so
    // the output keeps the order of the format.
    std::size_t next = 0;
    const char* run = format;
    const char* p = format;
    auto flush = [&](const char* end) {
        if (end > run)
            appender.AppendLatin1(run, static_cast<int32_t>(end - run));
    };
    while (*p) {
        // Every newline in the format becomes CRLF in the output.
        if (*p == '\n') {
            flush(p);
            appender.AppendLatin1("\r\n", 2);
            run = ++p;
            continue;
        }
        if (*p != '%') {
            ++p;
            continue;
        }
        flush(p);
        const char* start = p++;
        if (*p == '%') {
            appender.AppendLatin1("%", 1);
            run = ++p;
            continue;
        }
        if (*p == 0) { // a lone "%" at the end appends nothing
            run = p;
            break;
        }
        Directive d;
        // Flags are kept in the order written, and - also sets left justification.
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#') {
            if (*p == '-')
                d.leftJustify = true;
            d.flags += *p++;
            if (p - start >= kMaxDirective)
                InvalidSpec();
        }
        if (*p == '*')
            base::RaiseIllegalArgument("'*' not supported as field width");
        // The width digits are kept as written, so a leading 0 still asks snprintf for zero
        // padding.
        if (*p >= '0' && *p <= '9') {
            const char* digits = p;
            d.width = ReadNumber(p);
            d.widthText.assign(digits, static_cast<std::size_t>(p - digits));
        }
        if (*p == '.') {
            ++p;
            if (*p == '*')
                base::RaiseIllegalArgument("'*' not supported as field precision");
            d.precision = ReadNumber(p);
        }
        while (*p == 'h' || *p == 'l') {
            (*p == 'l' ? d.longs : d.shorts)++;
            ++p;
            if (p - start >= kMaxDirective)
                InvalidSpec();
        }
        d.conversion = *p;
        // A format that ends after flags, width or length letters is refused, and so is a
        // directive longer than kMaxDirective.
        if (d.conversion == 0 || p - start + 1 > kMaxDirective)
            InvalidSpec();
        ++p;
        run = p;
        switch (d.conversion) {
        case '@':
        case '&': AppendObject(appender, d.conversion, NextArg(args, next)); break;
        case 's':
        case 'S': AppendText(appender, d, NextArg(args, next)); break;
        case 'c':
        case 'C':
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X': AppendInteger(appender, d, NextArg(args, next)); break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': AppendDouble(appender, d, NextArg(args, next)); break;
        case 'p':
        case 'n': AppendPointer(appender, d, NextArg(args, next)); break;
        default: InvalidSpec();
        }
    }
    // Appends the literal text that follows the last directive.
    flush(p);
}

// Builds the result in a UTF-16 builder with 255 inline units and hands over the finished string.
data::IVCString* FormatArgsToString(const char* format, const FormatArgs& args)
{
    impl::UTF16BuilderT<255> builder;
    AppendFormatArgs(builder, format, args);
    return builder.TakeString();
}

} // namespace rozozerezeda
