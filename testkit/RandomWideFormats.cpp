/*
 * Makes reproducible random wide printf cases from a splitmix64 stream and runs them through a
 * formatter under test. Next builds each case piece by piece: literal text, optional argless
 * conversions, at most one conversion that takes arguments, whose length and conversion character
 * PickValue maps to an argument type under the platform rules, and an optional cut-off tail. The
 * random numbers are drawn in a fixed order, so a seed always gives the same cases. FormatCase
 * passes the star values and the value as real variadic arguments through Call. BlockHashes folds
 * the outputs into one FNV-1a hash per block, and ChangedBlock replays the seed to describe the
 * first block whose hash differs.
 */
#include "RandomWideFormats.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <sstream>

namespace testkit {
namespace {

using Value = WideFormatCase::Value;

// Indexed with Size(), which leaves out the terminating NUL, so a draw never picks it.
const char16_t kKnownConversions[] = u"diuoxXfFeEgGaApcCsSn";
/// Conversion characters that no rules know and that no part of a conversion reads as its own.
const char16_t kUnknownConversions[] = u"kyZ$'bmrv!~%\u00e9";
// The four empty entries make "no length" 4 of the 17 picks; "q" must stay last, because Argless
// draws from every entry but the last.
const char16_t* const kLengths[] = {u"", u"", u"", u"", u"h", u"hh", u"l", u"ll", u"L", u"j",
                                     u"z", u"t", u"w", u"I", u"I32", u"I64", u"q"};
// Holds only single units; Literal adds surrogate pairs on its own.
const char16_t kLiteralUnits[] = u"abcXYZ 019.,:;-_=/\\\t\u00e9\u20ac\u2603\u4e2d\ufffd";

// Turns the C++ variadic arguments into a va_list, so the formatter reads each argument with the
// type it was passed as; va_end runs after the formatter returns.
std::u16string Call(WideFormatter formatter, std::size_t maxUnits, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = formatter(format, args, maxUnits);
    va_end(args);
    return out;
}

// Passes the star ints first and then the value, converted to the type its Value names, in the
// order printf reads them. For kNone only the stars are passed. With kUnsigned and integer -1, a
// 32-bit unsigned receives 4294967295.
template <class... Stars>
std::u16string WithValue(WideFormatter f, const WideFormatCase& c, Stars... stars)
{
    const char16_t* format = c.format.c_str();
    const std::size_t max = c.maxUnits;
    switch (c.value) {
    case Value::kNone: return Call(f, max, format, stars...);
    case Value::kInt: return Call(f, max, format, stars..., static_cast<int>(c.integer));
    case Value::kUnsigned: return Call(f, max, format, stars..., static_cast<unsigned>(c.integer));
    case Value::kLong: return Call(f, max, format, stars..., static_cast<long>(c.integer));
    case Value::kUnsignedLong: return Call(f, max, format, stars..., static_cast<unsigned long>(c.integer));
    case Value::kLongLong: return Call(f, max, format, stars..., c.integer);
    case Value::kUnsignedLongLong: return Call(f, max, format, stars..., static_cast<unsigned long long>(c.integer));
    case Value::kIntMax: return Call(f, max, format, stars..., static_cast<intmax_t>(c.integer));
    case Value::kUIntMax: return Call(f, max, format, stars..., static_cast<uintmax_t>(c.integer));
    case Value::kSize: return Call(f, max, format, stars..., static_cast<size_t>(c.integer));
    case Value::kPtrDiff: return Call(f, max, format, stars..., static_cast<ptrdiff_t>(c.integer));
    case Value::kDouble: return Call(f, max, format, stars..., c.real);
    case Value::kLongDouble: return Call(f, max, format, stars..., static_cast<long double>(c.real));
    case Value::kPointer: return Call(f, max, format, stars..., const_cast<void*>(c.pointer));
    // The null pointer is cast so that the argument still has the char or char16_t pointer type
    // that the conversion reads.
    case Value::kNarrowText:
        return Call(f, max, format, stars..., c.nullText ? static_cast<const char*>(nullptr) : c.narrow.c_str());
    case Value::kWideText:
        return Call(f, max, format, stars..., c.nullText ? static_cast<const char16_t*>(nullptr) : c.wide.c_str());
    }
    return {};
}

/// The units of a set given as a string literal.
template <std::size_t N>
std::uint64_t Size(const char16_t (&)[N])
{
    // N counts the terminating NUL. For example, kUnknownConversions has 13 units, so N is 14 and
    // Size returns 13.
    return N - 1;
}

// Stops at the terminating NUL, so a unit of 0 is never found.
bool Contains(const char16_t* set, char16_t unit)
{
    for (; *set; ++set)
        if (*set == unit)
            return true;
    return false;
}

/// The units as ASCII, others as "\\u" and their hex digits.
std::string Escaped(const std::u16string& units)
{
    std::ostringstream text;
    for (char16_t u : units)
        if (u >= 0x20 && u < 0x7F)
            text << static_cast<char>(u);
        else
            text << "\\u" << std::hex << static_cast<unsigned>(u) << std::dec;
    return text.str();
}

/// FNV-1a of the units, continued from hash.
std::uint64_t HashUnits(std::uint64_t hash, const std::u16string& units)
{
    // Feeds each unit as its low byte and then its high byte, so the hash does not depend on the
    // host's byte order.
    for (char16_t u : units)
        for (unsigned char byte : {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)}) {
            hash ^= byte;
            hash *= 0x100000001B3ULL;
        }
    return hash;
}

} // namespace

std::uint64_t RandomWideFormats::Bits()
{
    // splitmix64: the same numbers on every platform.
    std::uint64_t z = (fState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::u16string RandomWideFormats::Literal()
{
    std::u16string text;
    // Makes 0 to 4 pieces. Each piece is a surrogate pair (two units) one time in 8; otherwise it
    // is one unit from the set.
    for (std::uint64_t n = Below(5); n > 0; --n) {
        if (OneIn(8)) {
            text += u"\U0001F600"; // a surrogate pair
            continue;
        }
        text += kLiteralUnits[Below(Size(kLiteralUnits))];
    }
    return text;
}

std::u16string RandomWideFormats::Flags()
{
    std::u16string flags;
    // Each further flag is added with probability 1/3, so the flags are empty two times in three;
    // repeats are allowed.
    while (OneIn(3))
        flags += u"-+ #0"[Below(5)];
    return flags;
}

std::u16string RandomWideFormats::Count(int& star, bool& starred)
{
    // Resets starred so the caller can add it to the star count. Of the 8 outcomes, 2 give no
    // count, 1 gives '*', 1 gives a large decimal from the list and 4 give one or two digits. The
    // star value is written into the caller's slot only in the '*' case.
    starred = false;
    switch (Below(8)) {
    case 0:
    case 1: return u"";
    case 2: {
        starred = true;
        static const int kStars[] = {0, 1, -1, 5, -7, 40, 300, 301, 4095, 4096, 4097, -5000, INT_MAX, INT_MIN};
        // Half of the time the value comes from the fixed list; otherwise it is uniform in
        // -30..30, since Below(61) gives 0..60.
        star = OneIn(2) ? kStars[Below(std::size(kStars))] : static_cast<int>(Below(61)) - 30;
        return u"*";
    }
    case 3: {
        static const char16_t* const kBig[] = {u"299", u"300", u"301", u"4095", u"4096", u"4097", u"99999",
                                               u"3000000000", u"99999999999999999999"};
        return kBig[Below(std::size(kBig))];
    }
    default: {
        const std::u16string digits = u"0123456789";
        std::u16string count(1, digits[Below(10)]);
        if (OneIn(2))
            count += digits[Below(10)];
        return count;
    }
    }
}

std::string RandomWideFormats::NarrowText()
{
    // Joins 0 to 8 pieces from this list, repeats allowed; the "%d" piece reaches the formatter
    // only as argument text, never as part of the format.
    static const char* const kPieces[] = {"a", "Zz", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                          "\xE9", "\xC3", "\xFF", "\xC0\xAF", "%d", "\x7F"};
    std::string text;
    for (std::uint64_t n = Below(9); n > 0; --n)
        text += kPieces[Below(std::size(kPieces))];
    return text;
}

std::u16string RandomWideFormats::WideText()
{
    std::u16string text;
    // Each of the 0 to 8 pieces is a surrogate pair one time in 4, a unit in 0x80..0xD7FF one time
    // in 4, and printable ASCII 0x20..0x7E otherwise, since Below(0x5F) gives 0..0x5E.
    for (std::uint64_t n = Below(9); n > 0; --n) {
        switch (Below(4)) {
        case 0: text += u"\U0001F600"; break;
        case 1: text += static_cast<char16_t>(0x80 + Below(0xD800 - 0x80)); break;
        default: text += static_cast<char16_t>(0x20 + Below(0x5F)); break;
        }
    }
    return text;
}

void RandomWideFormats::PickValue(WideFormatCase& c, char16_t conv, const std::u16string& length,
                                  const platform::WideFormatRules& rules)
{
    // Groups the length modifiers by the argument type they select: "I64" counts as "ll", "I" as
    // "z", and "q" as "ll" only when the rules allow it.
    enum { kNone, kHH, kH, kL, kLL, kBigL, kJ, kZ, kT, kWide } kind = kNone;
    if (length == u"h")
        kind = kH;
    else if (length == u"hh")
        kind = kHH;
    else if (length == u"l")
        kind = kL;
    else if (length == u"ll" || length == u"I64" || (length == u"q" && rules.qIsLength))
        kind = kLL;
    else if (length == u"L")
        kind = kBigL;
    else if (length == u"j")
        kind = kJ;
    else if (length == u"z" || length == u"I")
        kind = kZ;
    else if (length == u"t")
        kind = kT;
    else if (length == u"w")
        kind = kWide;
    if (length == u"q" && !rules.qIsLength)
        conv = u'q'; // the conversion character: unknown
    const bool upper = conv == u'C' || conv == u'S';
    // Decides whether %s and %S read a char or a char16_t pointer. Under kUpperCaseOrShort, "%ls"
    // is wide; under the other rule, "%S" with no length is narrow and "%s" is narrow only with
    // "h".
    const bool narrow = rules.narrowForms == platform::NarrowForms::kUpperCaseOrShort
                            ? upper || kind == kH || kind == kHH
                            : (upper ? kind != kL && kind != kWide : kind == kH);
    switch (conv) {
    // The "hh" and "h" lengths fall through to int, the type that short arguments are promoted to;
    // "z" and "t" both pass ptrdiff_t.
    case u'd':
    case u'i':
        c.value = kind == kL ? Value::kLong : kind == kLL ? Value::kLongLong : kind == kJ ? Value::kIntMax
                  : kind == kZ || kind == kT ? Value::kPtrDiff : Value::kInt;
        break;
    // "t" gives a signed ptrdiff_t here too.
    case u'u':
    case u'o':
    case u'x':
    case u'X':
        c.value = kind == kL ? Value::kUnsignedLong : kind == kLL ? Value::kUnsignedLongLong
                  : kind == kJ ? Value::kUIntMax : kind == kZ ? Value::kSize : kind == kT ? Value::kPtrDiff
                  : Value::kUnsigned;
        break;
    // Passes an int whatever the length is.
    case u'c':
    case u'C': c.value = Value::kInt; break;
    case u'p':
    case u'n': c.value = Value::kPointer; break;
    case u's':
    case u'S': c.value = narrow ? Value::kNarrowText : Value::kWideText; break;
    // "L" selects long double for the floating conversions. Unknown conversions, including a 'q'
    // reassigned above, get kNone, so no value argument is passed.
    default: c.value = Contains(u"fFeEgGaA", conv) ? (kind == kBigL ? Value::kLongDouble : Value::kDouble) : Value::kNone;
    }
    static const long long kIntegers[] = {0, 1, -1, 7, 255, 256, 65535, 65536, 0x7FFFFFFF, -0x80000000LL, 0xD83D,
                                          0x20AC, 0xE9, LLONG_MAX, LLONG_MIN};
    // Every argument field is drawn whatever value kind was chosen, so the draws PickValue makes
    // do not depend on the conversion.
    c.integer = OneIn(2) ? kIntegers[Below(std::size(kIntegers))] : static_cast<long long>(Bits());
    // Half of the time the double is a raw 64-bit pattern; otherwise it is a quotient. For
    // example, draws of 1000003 and 3 give 3 / 4 = 0.75.
    if (OneIn(2)) {
        const std::uint64_t bits = Bits();
        std::memcpy(&c.real, &bits, sizeof c.real);
    } else {
        const double numerator = static_cast<double>(static_cast<long long>(Below(2000001)) - 1000000);
        c.real = numerator / static_cast<double>(1 + Below(1000));
    }
    // The pointer is null one time in 4; otherwise it holds random bits.
    c.pointer = OneIn(4) ? nullptr : reinterpret_cast<const void*>(static_cast<std::uintptr_t>(Bits()));
    c.nullText = OneIn(10);
    c.narrow = NarrowText();
    c.wide = WideText();
}

std::u16string RandomWideFormats::Argless()
{
    // One time in 3 this returns "%%"; otherwise it builds flags, an optional one-digit width, an
    // optional ".5" and an optional length before an unknown conversion character.
    if (OneIn(3))
        return u"%%";
    std::u16string item = u"%" + Flags();
    if (OneIn(2))
        item += u"0123456789"[Below(10)];
    if (OneIn(3))
        item += u".5";
    if (OneIn(3))
        item += kLengths[Below(std::size(kLengths) - 1)]; // not "q", which may be a length and read the next
    return item + kUnknownConversions[Below(Size(kUnknownConversions))];
}

std::u16string RandomWideFormats::CutOff()
{
    // The result never has a conversion character, so the format ends inside a conversion; Next
    // appends it only as the last piece.
    std::u16string end = u"%" + Flags();
    for (const char16_t* part : {u"12", u".", u"l"})
        if (OneIn(2))
            end += part;
    return end;
}

WideFormatCase RandomWideFormats::Next(const platform::WideFormatRules& rules, bool maxUnitsChoices)
{
    // One piece after another: the order in which the random numbers are drawn is fixed.
    WideFormatCase c;
    c.format = Literal();
    if (OneIn(3)) {
        c.format += Argless();
        c.format += Literal();
    }
    // Five cases in six get a conversion that takes arguments.
    if (!OneIn(6)) {
        c.format += u"%" + Flags();
        bool starred = false;
        // Count writes into the slot for the next '*', and stars grows only when a '*' was drawn.
        // So "%*.*d" fills slots 0 and 1, and "%5.*d" puts the precision's star in slot 0.
        c.format += Count(c.starValues[c.stars], starred);
        c.stars += starred;
        if (!OneIn(3)) {
            c.format += u".";
            c.format += Count(c.starValues[c.stars], starred);
            c.stars += starred;
        }
        // The length is drawn from the whole list, "q" included.
        const std::u16string length = kLengths[Below(std::size(kLengths))];
        // One conversion in 12 is unknown.
        char16_t conv = OneIn(12) ? kUnknownConversions[Below(Size(kUnknownConversions))]
                                  : kKnownConversions[Below(Size(kKnownConversions))];
        if (length == u"q" && !rules.qIsLength && conv == u'%')
            conv = u'k'; // after the unknown conversion "q" it is text, and a "%" there would begin another
        c.format += length + conv;
        c.format += Literal();
        // Runs after the trailing literal, so its draws always come after the format's draws.
        PickValue(c, conv, length, rules);
    }
    if (OneIn(4)) {
        c.format += Argless();
        c.format += Literal();
    }
    if (OneIn(10))
        c.format += CutOff();
    // When limits are allowed, one case in 4 gets a limit of 0..39 units; otherwise maxUnits stays
    // npos.
    if (maxUnitsChoices && OneIn(4))
        c.maxUnits = Below(40);
    return c;
}

std::u16string FormatCase(WideFormatter formatter, const WideFormatCase& c)
{
    // Picks how many star ints come before the value; any count other than 0 or 1 passes both
    // slots.
    switch (c.stars) {
    case 0: return WithValue(formatter, c);
    case 1: return WithValue(formatter, c, c.starValues[0]);
    default: return WithValue(formatter, c, c.starValues[0], c.starValues[1]);
    }
}

std::string DescribeCase(const WideFormatCase& c)
{
    std::ostringstream text;
    // The value kind prints as its enum number.
    text << "format \"" << Escaped(c.format) << "\", stars " << c.stars << " (" << c.starValues[0] << ", "
         << c.starValues[1] << "), value kind " << static_cast<int>(c.value) << ": integer " << c.integer
         << ", real " << c.real << ", pointer " << c.pointer << ", text " << (c.nullText ? "null" : "")
         << " narrow \"";
    // Prints every byte as a hex escape, ASCII included, without padding.
    for (unsigned char b : c.narrow)
        text << "\\x" << std::hex << static_cast<unsigned>(b) << std::dec;
    text << "\" wide \"" << Escaped(c.wide) << "\", maxUnits " << c.maxUnits;
    return text.str();
}

std::vector<std::uint64_t> BlockHashes(WideFormatter formatter, const platform::WideFormatRules& rules,
                                       bool maxUnitsChoices, std::uint64_t seed, std::size_t blocks,
                                       std::size_t casesPerBlock)
{
    RandomWideFormats random(seed);
    std::vector<std::uint64_t> hashes;
    for (std::size_t b = 0; b < blocks; ++b) {
        // The FNV-1a offset basis restarts for each block, so a block's hash depends only on its
        // own outputs, while the random stream runs on across blocks.
        std::uint64_t hash = 0xCBF29CE484222325ULL;
        for (std::size_t i = 0; i < casesPerBlock; ++i)
            hash = HashUnits(hash, FormatCase(formatter, random.Next(rules, maxUnitsChoices)) + u'\uFFFF');
        hashes.push_back(hash);
    }
    return hashes;
}

std::string ChangedBlock(WideFormatter formatter, const platform::WideFormatRules& rules, bool maxUnitsChoices,
                         std::uint64_t seed, const std::vector<std::uint64_t>& recorded, std::size_t casesPerBlock)
{
    const std::vector<std::uint64_t> now =
        BlockHashes(formatter, rules, maxUnitsChoices, seed, recorded.size(), casesPerBlock);
    std::size_t block = 0;
    // Finds the first block whose hash differs; if every block matches, the result is empty.
    while (block < recorded.size() && now[block] == recorded[block])
        ++block;
    if (block == recorded.size())
        return {};
    // Cases depend only on the seed and rules, never on the formatter, so skipping block *
    // casesPerBlock cases rebuilds the block; with block 2 and 100 cases per block, 200 calls to
    // Next are skipped.
    RandomWideFormats random(seed);
    for (std::size_t i = 0; i < block * casesPerBlock; ++i)
        random.Next(rules, maxUnitsChoices);
    std::string text = "block " + std::to_string(block) + " prints otherwise; its first cases:\n";
    // Describes at most 20 cases.
    for (std::size_t i = 0; i < casesPerBlock && i < 20; ++i) {
        const WideFormatCase c = random.Next(rules, maxUnitsChoices);
        text += DescribeCase(c) + "\n  prints \"" + Escaped(FormatCase(formatter, c)) + "\"\n";
    }
    return text;
}

} // namespace testkit
