/*
 * Keeps a zero-terminated text in a malloc'd buffer whose capacity is a multiple of 128. The
 * length is stored beside it, and searches use the C string functions. Buffers grow only in Assign
 * and Reserve. Append copies its argument first, because the argument may point into this string.
 * Searches return npos on a miss, and Sub clamps its range.
 */
#include "SoString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace RoZavirod {
namespace {

constexpr std::size_t kBlock = 128;

char* Allocate(std::size_t capacity)
{
    if (char* p = static_cast<char*>(std::malloc(capacity)))
        return p;
    throw std::bad_alloc();
}

} // namespace

// Every string, even an empty one, owns a buffer, so fText is never null.
SoString::SoString() : fText(Allocate(kBlock)), fLength(0), fCapacity(kBlock)
{
    fText[0] = '\0';
}

SoString::SoString(const char* text) : SoString()
{
    Assign(text);
}

SoString::SoString(const SoString& other) : SoString()
{
    Assign(other.fText, other.fLength);
}

SoString& SoString::operator=(const SoString& other)
{
    if (this != &other)
        Assign(other.fText, other.fLength);
    return *this;
}

SoString& SoString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

SoString::~SoString()
{
    std::free(fText);
}

void SoString::Reserve(std::size_t length)
{
    // The new buffer is made before the old one goes, so that a text may be assigned from itself.
    if (length + 1 <= fCapacity)
        return;
    // Room for the length plus the terminator, rounded up: a length of 127 gives 128, and a length
    // of 128 gives 256.
    const std::size_t capacity = (length + kBlock) / kBlock * kBlock;
    char* text = Allocate(capacity);
    std::memcpy(text, fText, fLength + 1);
    std::free(fText);
    fText = text;
    fCapacity = capacity;
}

void SoString::Assign(const char* text)
{
    Assign(text ? text : "", text ? std::strlen(text) : 0);
}

void SoString::Assign(const char* text, std::size_t length)
{
    if (length + 1 > fCapacity) {
        const std::size_t capacity = (length + kBlock) / kBlock * kBlock;
        // The text is copied before the old buffer is freed, so a source that lies inside that
        // buffer is still readable.
        char* buffer = Allocate(capacity);
        std::memcpy(buffer, text, length);
        std::free(fText);
        fText = buffer;
        fCapacity = capacity;
    } else {
        // memmove, because the source may overlap this string's own buffer.
        std::memmove(fText, text, length);
    }
    fLength = length;
    fText[fLength] = '\0';
}

void SoString::Append(const char* text)
{
    if (!text)
        return;
    const std::string copy(text); // text may lie inside this string
    // Reserve keeps the current text, so the copy lands right after it.
    Reserve(fLength + copy.size());
    std::memcpy(fText + fLength, copy.c_str(), copy.size() + 1);
    fLength += copy.size();
}

void SoString::Append(const SoString& text)
{
    Append(text.fText);
}

void SoString::AppendNumber(unsigned long number)
{
    Append(std::to_string(number).c_str());
}

void SoString::Truncate(std::size_t pos)
{
    if (pos < fLength) {
        // A pos at or past the end leaves the text unchanged.
        fLength = pos;
        fText[pos] = '\0';
    }
}

int SoString::Compare(const char* other) const
{
    const int r = std::strcmp(fText, other ? other : ""); // strcmp compares as unsigned char
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int SoString::Compare(const SoString& other) const
{
    return Compare(other.fText);
}

SoString SoString::Lower() const
{
    SoString out(*this);
    // std::tolower follows the current C locale.
    for (std::size_t i = 0; i < out.fLength; ++i)
        out.fText[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out.fText[i])));
    return out;
}

bool SoString::StartsWith(const char* prefix) const
{
    const std::size_t n = std::strlen(prefix);
    // An empty prefix always matches.
    return n <= fLength && std::memcmp(fText, prefix, n) == 0;
}

bool SoString::EndsWith(const char* suffix) const
{
    const std::size_t n = std::strlen(suffix);
    return n <= fLength && std::memcmp(fText + fLength - n, suffix, n) == 0;
}

std::size_t SoString::Find(const char* text, std::size_t from) const
{
    // from may equal the length; there only an empty text is found.
    if (from > fLength)
        return npos;
    const char* p = std::strstr(fText + from, text);
    return p ? std::size_t(p - fText) : npos;
}

std::size_t SoString::FindAnyOf(const char* characters, std::size_t from) const
{
    if (from >= fLength)
        return npos;
    // strcspn stops at the terminator when nothing matches, so from + n reaching the length means
    // no match.
    const std::size_t n = std::strcspn(fText + from, characters);
    return from + n < fLength ? from + n : npos;
}

std::size_t SoString::FindLast(char c) const
{
    const char* p = std::strrchr(fText, c);
    // strrchr finds the terminator for '\0', which is reported as npos.
    return p && c != '\0' ? std::size_t(p - fText) : npos;
}

SoString SoString::Sub(std::size_t from, std::size_t count) const
{
    SoString out;
    if (from >= fLength)
        return out;
    // The count is clamped to the text left: Sub(2, 100) of "abcde" gives "cde".
    const std::size_t n = count == npos || count > fLength - from ? fLength - from : count;
    out.Assign(fText + from, n);
    return out;
}

} // namespace RoZavirod
