/*
 * Converts between UTF-16 code units and bytes for US-ASCII and UTF-8, each a process-wide
 * singleton. Encode and decode return how many input units or bytes they consumed, and report the
 * output size through an optional pointer. A null destination turns them into pure counting, which
 * the Length methods rely on. Output stops before any character that would not fit whole, so a
 * caller can resume from the returned position.
 */
#include "rozozerezeda/util/Encoding.h"

#include "rozozerezeda/data/String.h"

namespace rozozerezeda {
namespace util {

void IVCEncoding::Describe(data::IVCStringAppender& appender) const { appender.AppendString(Name()); }

// ---- US-ASCII

ASCII* ASCII::Instance()
{
    static StaticObject<ASCII> instance;
    return instance.Get();
}

data::IVCString* ASCII::Name() const { return data::MakeLiteral("US-ASCII"); }

int32_t ASCII::EncodeUnits(const char16_t* units, int32_t count, uint8_t replacement, uint8_t* dest,
                           int32_t destSize, int32_t* bytesWritten) const
{
    int32_t i = 0;
    int32_t written = 0;
    for (; i < count; ++i) {
        // With a destination, destSize caps output; without one, counting is unlimited.
        if (dest && written >= destSize)
            break;
        uint8_t byte;
        // A replacement of 0 means no substitute: encoding stops at the first unit above 127, so
        // "aé" reports 1 unit consumed and 1 byte written.
        if (units[i] <= 127)
            byte = static_cast<uint8_t>(units[i]);
        else if (replacement != 0)
            byte = replacement;
        else
            break;
        if (dest)
            dest[written] = byte;
        ++written;
    }
    if (bytesWritten)
        *bytesWritten = written;
    return i;
}

int32_t ASCII::DecodeBytes(const uint8_t* bytes, int32_t count, char16_t* dest, int32_t destCapacity,
                           int32_t* unitsWritten) const
{
    // Each byte becomes the code unit of the same value, clipped to destCapacity when a
    // destination is given.
    int32_t n = count;
    if (dest) {
        if (n > destCapacity)
            n = destCapacity;
        for (int32_t i = 0; i < n; ++i)
            dest[i] = bytes[i];
    }
    if (unitsWritten)
        *unitsWritten = n;
    return n;
}

int32_t ASCII::EncodedLength(const char16_t* units, int32_t count, uint8_t replacement) const
{
    int32_t written = 0;
    EncodeUnits(units, count, replacement, nullptr, 0, &written);
    return written;
}

int32_t ASCII::DecodedLength(const uint8_t*, int32_t count) const { return count; }

// ---- UTF-8

UTF8* UTF8::Instance()
{
    static StaticObject<UTF8> instance;
    return instance.Get();
}

data::IVCString* UTF8::Name() const { return data::MakeLiteral("UTF-8"); }

// The replacement byte is unused here, because every unit produces output.
int32_t UTF8::EncodeUnits(const char16_t* units, int32_t count, uint8_t, uint8_t* dest, int32_t destSize,
                          int32_t* bytesWritten) const
{
    int32_t i = 0;
    int32_t written = 0;
    while (i < count) {
        uint32_t cp = units[i];
        int32_t used = 1;
        // A high surrogate followed by a low one is joined. For D83D DE00: 0x3D * 0x400 + 0x200 +
        // 0x10000 = 0x1F600, which takes 4 bytes and consumes 2 units. A lone surrogate is encoded
        // on its own as a 3-byte value.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = (cp - 0xD800) * 0x400 + (units[i + 1] - 0xDC00) + 0x10000;
            used = 2;
        }
        const int32_t n = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (dest) {
            if (destSize - written < n)
                break;
            uint8_t* out = dest + written;
            switch (n) {
            case 1: out[0] = static_cast<uint8_t>(cp); break;
            case 2:
                out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
                out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                break;
            case 3:
                out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
                out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                break;
            default:
                out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
                out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                break;
            }
        }
        written += n;
        i += used;
    }
    if (bytesWritten)
        *bytesWritten = written;
    return i;
}

int32_t UTF8::DecodeBytes(const uint8_t* bytes, int32_t count, char16_t* dest, int32_t destCapacity,
                          int32_t* unitsWritten) const
{
    static const uint32_t kOffsets[5] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
    int32_t i = 0;
    int32_t written = 0;
    while (i < count) {
        const uint8_t lead = bytes[i];
        const int32_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
        if (n == 0)
            break; // 5- and 6-byte forms cannot be decoded
        // A sequence cut off by the end of the input is left unconsumed. The returned count then
        // points at its lead byte, so the caller can retry with more bytes.
        if (count - i < n)
            break;
        uint32_t v = 0;
        for (int32_t k = 0; k < n; ++k)
            v = (v << 6) + bytes[i + k];
        v -= kOffsets[n];
        // Values up to 0xFFFF take one unit, values up to 0x10FFFF take a surrogate pair, and
        // anything larger becomes U+FFFD.
        if (v <= 0xFFFF) {
            if (dest) {
                if (written >= destCapacity)
                    break;
                dest[written] = static_cast<char16_t>(v);
            }
            written += 1;
        } else if (v <= 0x10FFFF) {
            if (dest) {
                if (destCapacity - written < 2)
                    break;
                v -= 0x10000;
                dest[written] = static_cast<char16_t>(0xD800 + (v >> 10));
                dest[written + 1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            }
            written += 2;
        } else {
            if (dest) {
                if (written >= destCapacity)
                    break;
                dest[written] = 0xFFFD;
            }
            written += 1;
        }
        i += n;
    }
    if (unitsWritten)
        *unitsWritten = written;
    // Returns bytes consumed, not units written.
    return i;
}

int32_t UTF8::EncodedLength(const char16_t* units, int32_t count, uint8_t replacement) const
{
    int32_t written = 0;
    EncodeUnits(units, count, replacement, nullptr, 0, &written);
    return written;
}

int32_t UTF8::DecodedLength(const uint8_t* bytes, int32_t count) const
{
    int32_t written = 0;
    DecodeBytes(bytes, count, nullptr, 0, &written);
    return written;
}

} // namespace util
} // namespace rozozerezeda
