/*
 * Converts, compares, searches, parses and prints text held as UTF-16. Searches and
 * case-insensitive comparisons first turn a string into code points with Chars, so their indexes
 * count characters rather than UTF-16 units. Number parsing and printing call the C library inside
 * InCLocale, which makes the decimal point a period whatever the process locale; printed digits
 * return to UTF-16 through DecodeUTF8. QvWideBuffer lets its copies share one NUL-terminated text,
 * which the last owner frees.
 */
#include "QvStringUtils.h"

#include "CTUnicodeTranslator.h"
#include "StringUtils.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <locale.h>
#include <vector>

// The counter starts at 1 for this owner, and the extra unit holds the terminating NUL.
QvWideBuffer::QvWideBuffer(const std::u16string& units) : fText(new UTF16TextChar[units.size() + 1]), fCount(new int32(1))
{
    units.copy(fText, units.size());
    fText[units.size()] = 0;
}

QvWideBuffer::QvWideBuffer(const QvWideBuffer& other) : fText(other.fText), fCount(other.fCount)
{
    ++*fCount;
}

QvWideBuffer& QvWideBuffer::operator=(const QvWideBuffer& other)
{
    // Assigning a buffer that already shares this text, or itself, changes nothing. Otherwise Drop
    // releases this text before the other one is taken.
    if (fText != other.fText) {
        Drop();
        fText = other.fText;
        fCount = other.fCount;
        ++*fCount;
    }
    return *this;
}

QvWideBuffer::~QvWideBuffer()
{
    Drop();
}

void QvWideBuffer::Drop()
{
    if (--*fCount == 0) {
        delete[] fText;
        delete fCount;
    }
}

namespace QvStringUtils {
namespace {

/// The most decimals AppendReal prints: enough for the exact value of every double.
constexpr int32 kMaxRealPrecision = 1074;

// A high surrogate followed by a low one becomes one code point, so 0xD83D 0xDE00 gives 0x1F600. A
// lone surrogate is kept as its own value.
std::u32string Chars(const UnicodeSavvyString& s)
{
    std::u32string out;
    out.reserve(static_cast<size_t>(s.CharCount()));
    const std::u16string& u = s.UTF16();
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00u);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Runs f with the C locale as the calling thread's locale.
template <class F>
auto InCLocale(F f) -> decltype(f())
{
    // Restore's destructor puts back the calling thread's previous locale, also when f throws.
    locale_t old = uselocale(CLocale());
    struct Restore
    {
        locale_t l;
        ~Restore() { uselocale(l); }
    } restore{old};
    return f();
}

// The string as NUL-terminated code points for the C library's wide readers.
std::vector<wchar_t> WideCodePoints(const std::u32string& chars)
{
    std::vector<wchar_t> buf(chars.begin(), chars.end());
    buf.push_back(L'\0');
    return buf;
}

} // namespace

UnicodeSavvyString& AssignUTF16Range(UnicodeSavvyString& target, const UTF16TextChar* begin,
                                     const UTF16TextChar* end, int32 charCount)
{
    const int32 n = static_cast<int32>(end - begin);
    UTF16TextChar* buf = target.GetBufferForWriting(n);
    for (int32 i = 0; i < n; ++i)
        buf[i] = begin[i];
    // A charCount of 0 with units present means the count is unknown, so it is counted from the
    // units.
    target.SetCounts(n, (charCount == 0 && n > 0) ? UnicodeSavvyString::CountCharsUtil(begin, n) : charCount);
    return target;
}

// Returns the end of what was written at out, which needs room for one unit per input byte: no
// byte yields more than one unit. With valid set, decoding stops at the first ill-formed sequence
// and writes nothing of it. With valid null, such sequences are decoded as far as their bits allow
// and written anyway, and only a byte at or above 0xF8 stops decoding.
UTF16TextChar* DecodeUTF8(const char* begin, const char* end, UTF16TextChar* out, bool* valid)
{
    if (valid)
        *valid = true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
    const unsigned char* e = reinterpret_cast<const unsigned char*>(end);
    while (p < e) {
        const unsigned lead = *p;
        bool ok = true;
        uint32 cp;
        if (lead < 0x80) {
            cp = lead;
            ++p;
        } else if (lead >= 0xF8) {
            // Not a lead byte of any sequence: decoding ends here, with or without a flag.
            if (valid)
                *valid = false;
            break;
        } else {
            int len;
            uint32 bits;
            uint32 least; // the smallest code point of that length: below it the form is overlong
            if (lead >= 0xF0) {
                len = 4;
                bits = lead & 0x0F;
                least = 0x10000;
            } else if (lead >= 0xE0) {
                len = 3;
                bits = lead & 0x1F;
                least = 0x800;
            } else {
                len = 2;
                bits = lead & 0x3F;
                least = 0x80;
                // A byte from 0x80 to 0xBF lands here but is a continuation byte, not a lead, so
                // it is flagged.
                if (lead < 0xC0)
                    ok = false;
            }
            // Never more bytes than remain, so a sequence cut by the end of the input is read no
            // further than the input.
            const int present = static_cast<int>(e - p) < len ? static_cast<int>(e - p) : len;
            if (present < len)
                ok = false; // cut short by the end of the input
            for (int i = 1; i < present; ++i)
                if ((p[i] & 0xC0) != 0x80)
                    ok = false; // not a continuation byte: it begins something else
            cp = 0;
            if (present > 1) {
                // A sequence cut by the end of the input leaves out its last continuation byte.
                const int combined = present < len ? present - 1 : present;
                // The lead masks keep only payload bits for their ranges, and a checked
                // continuation byte keeps six. For example, E2 82 AC gives (0x02 << 12) | (0x02 <<
                // 6) | 0x2C = 0x20AC.
                cp = bits << (6 * (len - 1));
                for (int i = 1; i < combined; ++i)
                    cp |= static_cast<uint32>(p[i] & 0x7F) << (6 * (len - 1 - i));
            }
            // Below least the code point had a shorter form: C0 80 decodes to 0, which is under
            // 0x80.
            if (cp < least)
                ok = false;
            if (!ok && valid) {
                *valid = false;
                break; // nothing of the sequence is taken
            }
            p += present;
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            ok = false;
        if (!ok && valid) {
            *valid = false;
            break;
        }
        // Above 0xFFFF a code point becomes a pair. 0x1F600 gives (0x1F600 >> 10) + 0xD7C0 =
        // 0xD83D and 0x200 | 0xDC00 = 0xDE00. Adding 0xD7C0 equals subtracting 0x10000 and adding
        // 0xD800.
        if (cp < 0x10000) {
            *out++ = static_cast<UTF16TextChar>(cp);
        } else {
            *out++ = static_cast<UTF16TextChar>((cp >> 10) + 0xD7C0);
            *out++ = static_cast<UTF16TextChar>((cp & 0x3FF) | 0xDC00);
        }
    }
    return out;
}

void AppendCString(WideString& s, const char* text)
{
    s.Append(WideString(text));
}

void AppendReal(WideString& s, const double& value, int32 precision, bool16 rounding)
{
    // Every decimal of a double's exact value lies within 1074 places: more only adds zeros.
    if (precision > kMaxRealPrecision)
        precision = kMaxRealPrecision;
    double v = value;
    // A negative precision skips the scaling, and printf treats it as if none were given, printing
    // six decimals.
    if (precision >= 0) {
        double scale;
        if (precision <= 9) {
            int32 p10 = 1;
            for (int32 i = 0; i < precision; ++i)
                p10 *= 10;
            scale = p10;
        } else {
            scale = std::pow(10.0, precision);
        }
        // Where the scaled value is no finite number (a large value, a scale beyond a double), the value has
        // no digits at that place to bring: it is printed as it is.
        const double scaled = scale * v;
        // Worked: 1.25 at precision 1 scales to 12.5. Rounding gives floor(13) / 10 = 1.3, while
        // truncating gives floor(12.5) / 10 = 1.2. Halves round upward, so -1.25 rounds to -1.2.
        if (std::isfinite(scaled))
            v = rounding ? std::floor(scaled + 0.5) / scale : std::floor(scaled) / scale;
    }
    // The first call only measures the text; the second writes it into a buffer one byte longer
    // for the NUL.
    const int needed = InCLocale([&] { return std::snprintf(nullptr, 0, "%-.*f", precision, v); });
    if (needed <= 0)
        return;
    std::vector<char> text(static_cast<size_t>(needed) + 1);
    InCLocale([&] { return std::snprintf(text.data(), text.size(), "%-.*f", precision, v); });
    std::vector<UTF16TextChar> units(static_cast<size_t>(needed) + 1);
    UTF16TextChar* endOut = DecodeUTF8(text.data(), text.data() + needed, units.data(), nullptr);
    s.AppendUnits(units.data(), endOut);
}

void AppendInt(WideString& s, int32 value)
{
    s.Append(WideString(StringUtils::ConvertInt32ToUTF16(value)));
}

void SetReal(WideString& s, const double& value, int32 precision, bool16 rounding)
{
    s.Clear();
    AppendReal(s, value, precision, rounding);
}

WideString& SetInt(WideString& s, int32 value)
{
    s.Assign(StringUtils::ConvertInt32ToUTF16(value));
    return s;
}

int32 CompareText(const WideString& a, bool16 caseSensitive, const WideString& b)
{
    // An empty string sorts before any non-empty one, and two empty strings are equal.
    if (a.IsEmpty())
        return b.IsEmpty() ? 0 : -1;
    if (b.IsEmpty())
        return 1;
    if (caseSensitive)
        return UTF16TextCharCompare(a.GrabUTF16Buffer(), a.NumUTF16TextChars(), b.GrabUTF16Buffer(),
                                    b.NumUTF16TextChars());
    // Past the shorter string's end, a missing character counts as 0 before lowering. The result
    // is the difference of the first pair of lowered values that differ, not just a sign.
    const std::u32string ca = Chars(a), cb = Chars(b);
    const size_t n = ca.size() > cb.size() ? ca.size() : cb.size();
    for (size_t i = 0; i < n; ++i) {
        const int64 x = UnicodeClass::ToLower(i < ca.size() ? ca[i] : 0);
        const int64 y = UnicodeClass::ToLower(i < cb.size() ? cb[i] : 0);
        if (x != y)
            return static_cast<int32>(x - y);
    }
    return 0;
}

bool IsEqualText(const WideString& a, const WideString& b, bool caseSensitive, bool prefixOnly)
{
    if (a.IsEmpty() && b.IsEmpty())
        return true;
    // Outside prefix mode the character counts must match. In prefix mode only the shorter length
    // is compared, so "ab" equals "abc" and an empty string equals anything.
    if (!prefixOnly && a.CharCount() != b.CharCount())
        return false;
    const std::u32string ca = Chars(a), cb = Chars(b);
    const size_t n = ca.size() < cb.size() ? ca.size() : cb.size();
    for (size_t i = 0; i < n; ++i) {
        const UTF32TextChar x = caseSensitive ? ca[i] : UnicodeClass::ToLower(ca[i]);
        const UTF32TextChar y = caseSensitive ? cb[i] : UnicodeClass::ToLower(cb[i]);
        if (x != y)
            return false;
    }
    return true;
}

int32 FindSubstring(const WideString& s, const WideString& part, int32 start)
{
    // An empty part, a negative start, or a start at or past the end finds nothing.
    if (start < 0 || part.IsEmpty() || start >= s.CharCount())
        return -1;
    const std::u32string cs = Chars(s), cp = Chars(part);
    for (size_t i = static_cast<size_t>(start); cs.size() - i >= cp.size(); ++i)
        if (cs.compare(i, cp.size(), cp) == 0)
            return static_cast<int32>(i);
    return -1;
}

bool ContainsText(const WideString& s, const WideString& part, int32 start)
{
    return FindSubstring(s, part, start) >= 0;
}

int32 FindChar(const WideString& s, const UTF32TextChar& c, int32 start)
{
    if (start < 0)
        return -1;
    const std::u32string cs = Chars(s);
    // The result counts code points, so after a surrogate pair it is one less than the UTF-16
    // index.
    for (size_t i = static_cast<size_t>(start); i < cs.size(); ++i)
        if (cs[i] == c)
            return static_cast<int32>(i);
    return -1;
}

int32 FindCharBackward(const WideString& s, const UTF32TextChar& c)
{
    const std::u32string cs = Chars(s);
    for (size_t i = cs.size(); i-- > 0;)
        if (cs[i] == c)
            return static_cast<int32>(i);
    return -1;
}

int32 LastIndexOfChar(const WideString& s, const UTF32TextChar& c)
{
    return FindCharBackward(s, c);
}

int32 ParseInt(const WideString& s, int32* error, int32* rest)
{
    if (rest)
        *rest = 0;
    if (s.NumUTF16TextChars() == 0) {
        if (error)
            *error = 1;
        return 0;
    }
    const std::u32string chars = Chars(s);
    std::vector<wchar_t> buf = WideCodePoints(chars);
    wchar_t* stop = nullptr;
    // wcstol skips leading white space, takes an optional sign and decimal digits, and stops at
    // the first other character. The clamp keeps a long wider than 32 bits inside int32.
    long v = InCLocale([&] { return std::wcstol(buf.data(), &stop, 10); });
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    // Worked: "42px" reads 2 characters and leaves 2, so it returns 42 with error 2. "abc" reads
    // none and leaves all 3, so it returns 0 with error 2.
    const int32 left = static_cast<int32>(chars.size()) - static_cast<int32>(stop - buf.data());
    if (rest)
        *rest = left;
    if (error)
        *error = left > 0 ? 2 : 0;
    return static_cast<int32>(v);
}

double ParseDouble(const WideString& s, int32* error, int32* rest)
{
    if (rest)
        *rest = 0;
    if (s.NumUTF16TextChars() == 0) {
        if (error)
            *error = 1;
        return 0.0;
    }
    const std::u32string chars = Chars(s);
    std::vector<wchar_t> buf = WideCodePoints(chars);
    wchar_t* stop = nullptr;
    // errno is cleared so that ERANGE can only come from this call; only an overflow to infinity
    // counts, not an underflow.
    errno = 0;
    const double v = InCLocale([&] { return std::wcstod(buf.data(), &stop); });
    const bool overflow = errno == ERANGE && std::isinf(v);
    const int32 read = static_cast<int32>(stop - buf.data());
    const int32 left = static_cast<int32>(chars.size()) - read;
    if (rest)
        *rest = left;
    if (error)
        *error = overflow ? kParseOverflow : read == 0 ? 1 : (left > 0 ? 2 : 0);
    return v;
}

void StripSpaces(WideString& s, int32 mode)
{
    // Mode 0 strips leading spaces, 1 trailing, 2 both and 3 every space; only U+0020 counts. "  a
    // b " becomes "a b" in mode 2 and "ab" in mode 3.
    if (s.IsEmpty() || mode < 0 || mode > 3)
        return;
    std::u16string u = s.UTF16();
    if (mode == 3) {
        std::u16string out;
        for (char16_t c : u)
            if (c != u' ')
                out.push_back(c);
        u.swap(out);
    } else {
        if (mode == 1 || mode == 2) {
            const size_t last = u.find_last_not_of(u' ');
            // A string of spaces only has no last non-space, so all of it is erased.
            u.erase(last == std::u16string::npos ? 0 : last + 1);
        }
        if (mode == 0 || mode == 2) {
            const size_t first = u.find_first_not_of(u' ');
            u.erase(0, first == std::u16string::npos ? u.size() : first);
        }
    }
    s.Assign(u);
}

WideString& SetFromUTF16(WideString& s, const UTF16TextChar* text, int32 length)
{
    if (!text) {
        s.Clear();
        return s;
    }
    // A length of 0x7FFFFFFF asks for the text up to its NUL, and a negative length gives an empty
    // string.
    if (length == 0x7FFFFFFF)
        length = UTF16TextCharLength(text);
    s.Assign(text, text + (length < 0 ? 0 : length));
    return s;
}

WideString* SubstringNew(const WideString& s, int32 start, int32 count)
{
    // The caller owns the returned string.
    return new WideString(s.Substring(start, count));
}

std::string ToNarrow(const WideString& s)
{
    const int64 units = s.NumUTF16TextChars();
    if (units == 0 || units >= 0x7FFFFFFF)
        return std::string();
    const int32 room = static_cast<int32>(units);
    const int32 script = WLocaleSetting::GetSystemScript();
    const CTUnicodeTranslator* t = CTUnicodeTranslator::Instance();
    const UTF16TextChar* src = s.GrabUTF16Buffer();
    // The output holds at most as many bytes as the input has UTF-16 units, and text that needs
    // more is cut there.
    std::string out(static_cast<size_t>(room), '\0');
    int32 in = 0, written = 0;
    // Exact conversion of a run alternates with one character converted on its own. in always
    // moves forward by at least one unit on that path.
    while (in < room && written < room) {
        int32 read = 0, bytes = 0;
        t->TextCharToChar_Exact(src + in, room - in, &out[static_cast<size_t>(written)], room - written, &read,
                                &bytes, script);
        in += read;
        written += bytes;
        if (in >= room || written >= room)
            break;
        // One character without an exact counterpart, converted on its own.
        const bool pair = src[in] >= 0xD800 && src[in] <= 0xDBFF && in + 1 < room && src[in + 1] >= 0xDC00 &&
                          src[in + 1] <= 0xDFFF && room - written >= 3;
        // A pair is converted together only when 3 bytes of room remain; otherwise its high
        // surrogate goes alone.
        const int32 len = pair ? 2 : 1;
        written += t->TextCharToChar(src + in, len, &out[static_cast<size_t>(written)], room - written, script);
        in += len;
    }
    out.resize(static_cast<size_t>(written));
    return out;
}

QvWideBuffer ToWideBuffer(const WideString& s)
{
    // Empty text is shown as the word <null> rather than as nothing.
    if (s.IsEmpty())
        return QvWideBuffer(u"<null>");
    return QvWideBuffer(s.UTF16());
}

} // namespace QvStringUtils
