/*
 * Escapes text for one-line journal output. JournalValue walks the input one UTF-8 sequence at a
 * time through SequenceAt, asks EscapeOf about each decoded code point, and appends either the
 * escape or the original bytes until the byte limit would be passed. OneJournalLine is a simpler
 * byte-by-byte pass that escapes only C0 bytes and DEL and keeps every other byte, UTF-8 included,
 * as it is.
 */
#include "JournalText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace plugrove {
namespace {

// The escape of one character (code point), or nothing when it stands as it is.
std::string EscapeOf(std::uint32_t c)
{
    switch (c) {
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        return escape;
    }
    return std::string();
}

// The length of the UTF-8 sequence at `at` (1 for a stray byte) and its code point.
std::size_t SequenceAt(const std::string& text, std::size_t at, std::uint32_t& c)
{
    const auto b = static_cast<unsigned char>(text[at]);
    // The lead byte picks the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4, and a
    // continuation byte or any other pattern counts as one stray byte; for example 0xC3 >> 5 is 6,
    // so 2.
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (n == 1 || at + n > text.size()) {
        c = b;
        return 1;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for n=2, 0x0F for 3, 0x07 for 4. For "é"
    // (C3 A9), c starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    c = b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // A byte that is not 10xxxxxx ends the sequence early; only the lead byte is consumed, so
        // the next loop reads that byte afresh.
        if ((next & 0xC0) != 0x80) {
            c = b;
            return 1;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return n;
}

} // namespace

std::string JournalValue(const std::string& text)
{
    std::string out;
    out.reserve(std::min(text.size(), kJournalValueLimit) + 8);
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t c = 0;
        const std::size_t n = SequenceAt(text, at, c);
        // A lone byte at or above 0x80 is not a code point, so it is copied as its raw byte
        // instead of being looked up as C1.
        const std::string escape = n == 1 && c >= 0x80 ? std::string() : EscapeOf(c);
        const std::size_t width = escape.empty() ? n : escape.size();
        // The whole width is checked before anything is appended, so the cut falls between
        // characters or escapes; the 8-byte marker goes past the limit, which the reserve above
        // allows for.
        if (out.size() + width > kJournalValueLimit) {
            out += "...[cut]";
            break;
        }
        if (escape.empty())
            out.append(text, at, n);
        else
            out += escape;
        at += n;
    }
    return out;
}

std::string OneJournalLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace plugrove
