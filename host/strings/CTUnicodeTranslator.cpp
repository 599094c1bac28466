/*
 * Converts between UTF-16 and Windows-1252 through ICU converters, each thread keeping its own
 * pair. The exact converter stops at the first character without a mapping, and the best-fit
 * converter substitutes '?'. When ICU cannot open a converter, plain ASCII handling takes over.
 * The exact path converts one character at a time so it can report how far it got. The best-fit
 * path converts in one call into a scratch buffer, then copies what fits.
 */
#include "CTUnicodeTranslator.h"

#include <unicode/ucnv.h>

#include <memory>
#include <mutex>

namespace {

// ICU converters are not thread-safe; each thread opens its own.
struct Converter
{
    UConverter* exact = nullptr;
    UConverter* bestFit = nullptr;
    Converter()
    {
        UErrorCode e = U_ZERO_ERROR;
        exact = ucnv_open("windows-1252", &e);
        if (exact) {
            e = U_ZERO_ERROR;
            // The stop callback makes an unmappable character an error, and ExactByte reads that
            // error as "no counterpart".
            ucnv_setFromUCallBack(exact, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
        }
        e = U_ZERO_ERROR;
        bestFit = ucnv_open("windows-1252", &e);
        if (bestFit) {
            // Fallback mappings are allowed, and anything still unmappable becomes '?'.
            ucnv_setFallback(bestFit, true);
            e = U_ZERO_ERROR;
            ucnv_setSubstChars(bestFit, "?", 1, &e);
        }
    }
    ~Converter()
    {
        if (exact)
            ucnv_close(exact);
        if (bestFit)
            ucnv_close(bestFit);
    }
};

Converter& ThreadConverter()
{
    // Constructed on first use in each thread; its converters are closed when that thread ends.
    thread_local Converter c;
    return c;
}

bool IsLead(UTF16TextChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsTrail(UTF16TextChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Converts one character (one or two units) exactly; returns the byte or -1.
int ExactByte(const UTF16TextChar* src, int32 units)
{
    UConverter* cnv = ThreadConverter().exact;
    if (!cnv)
        return units == 1 && src[0] < 0x80 ? src[0] : -1;
    ucnv_reset(cnv);
    char out[8];
    UErrorCode e = U_ZERO_ERROR;
    int32 n = ucnv_fromUChars(cnv, out, sizeof out, reinterpret_cast<const UChar*>(src), units, &e);
    // Any result other than exactly one byte counts as no counterpart, including a stop-callback
    // error.
    if (U_FAILURE(e) || n != 1)
        return -1;
    return static_cast<unsigned char>(out[0]);
}

} // namespace

namespace WLocaleSetting {
int32 GetSystemScript() { return kWindows1252Script; }
} // namespace WLocaleSetting

// Allocated and never deleted, so the instance outlives static destruction.
CTUnicodeTranslator* CTUnicodeTranslator::Instance()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& instance = *new CTUnicodeTranslator();
    return &instance;
}

void CTUnicodeTranslator::TextCharToChar_Exact(const UTF16TextChar* src, int32 srcUnits, char* dst, int32 dstSize,
                                               int32* unitsRead, int32* bytesWritten, int32) const
{
    int32 i = 0, o = 0;
    while (i < srcUnits && o < dstSize) {
        // A valid surrogate pair is converted as one character. A lone surrogate is passed on its
        // own and ends the loop.
        const int32 len = (IsLead(src[i]) && i + 1 < srcUnits && IsTrail(src[i + 1])) ? 2 : 1;
        const int b = ExactByte(src + i, len);
        if (b < 0)
            break;
        dst[o++] = static_cast<char>(b);
        i += len;
    }
    if (unitsRead)
        *unitsRead = i;
    if (bytesWritten)
        *bytesWritten = o;
}

int32 CTUnicodeTranslator::TextCharToChar(const UTF16TextChar* src, int32 srcUnits, char* dst, int32 dstSize,
                                          int32) const
{
    if (srcUnits <= 0 || dstSize <= 0)
        return 0;
    UConverter* cnv = ThreadConverter().bestFit;
    if (!cnv) {
        int32 o = 0;
        // Without a converter, every unit at or above 0x80 becomes '?', including each half of a
        // surrogate pair.
        for (int32 i = 0; i < srcUnits && o < dstSize; ++i)
            dst[o++] = src[i] < 0x80 ? static_cast<char>(src[i]) : '?';
        return o;
    }
    ucnv_reset(cnv);
    // The scratch buffer holds four bytes per unit plus four; for example, 3 units get 16 bytes.
    std::unique_ptr<char[]> tmp(new char[static_cast<size_t>(srcUnits) * 4 + 4]);
    UErrorCode e = U_ZERO_ERROR;
    int32 n = ucnv_fromUChars(cnv, tmp.get(), srcUnits * 4 + 4, reinterpret_cast<const UChar*>(src), srcUnits, &e);
    if (U_FAILURE(e))
        n = 0;
    // Output beyond dstSize is silently dropped, so the result never exceeds the caller's buffer.
    if (n > dstSize)
        n = dstSize;
    for (int32 i = 0; i < n; ++i)
        dst[i] = tmp[static_cast<size_t>(i)];
    return n;
}

std::u16string CTUnicodeTranslator::CharToTextChar(const char* src, int32 srcBytes, int32) const
{
    std::u16string out;
    if (!src || srcBytes <= 0)
        return out;
    UErrorCode e = U_ZERO_ERROR;
    UConverter* cnv = ThreadConverter().exact;
    if (!cnv) {
        for (int32 i = 0; i < srcBytes; ++i)
            out.push_back(static_cast<unsigned char>(src[i]));
        return out;
    }
    ucnv_reset(cnv);
    // The output is sized at two units per byte plus two, leaving spare room; 5 bytes get 12
    // units, trimmed afterwards to the count ICU reports.
    out.resize(static_cast<size_t>(srcBytes) * 2 + 2);
    int32 n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(&out[0]), static_cast<int32>(out.size()), src, srcBytes, &e);
    // Any conversion error yields an empty string rather than partial text.
    out.resize(U_FAILURE(e) ? 0 : static_cast<size_t>(n));
    return out;
}
