#pragma once
#include "SoHeap.h"

#include <cstddef>

namespace RoZavirod {

/// An 8-bit text on the C heap, always zero-terminated. A default string is empty with capacity 128;
/// buffers grow to the largest multiple of 128 that does not exceed the length + 128.
class SoString : public SoHeap
{
public:
    SoString();
    SoString(const char* text);
    SoString(const SoString& other);
    SoString& operator=(const SoString& other);
    SoString& operator=(const char* text);
    ~SoString() override;

    void Assign(const char* text);
    void Assign(const char* text, std::size_t length);
    void Append(const char* text);
    void Append(const SoString& text);
    void AppendNumber(unsigned long number);
    /// Cuts the text at pos when pos lies inside it.
    void Truncate(std::size_t pos);

    /// Byte by byte as unsigned values: 0 equal, -1 less, 1 greater.
    int Compare(const SoString& other) const;
    int Compare(const char* other) const;
    bool operator==(const SoString& other) const { return Compare(other) == 0; }
    bool operator==(const char* other) const { return Compare(other) == 0; }
    bool operator!=(const SoString& other) const { return Compare(other) != 0; }
    bool operator!=(const char* other) const { return Compare(other) != 0; }

    /// A copy with C tolower applied to every byte.
    SoString Lower() const;

    bool StartsWith(const char* prefix) const;
    bool EndsWith(const char* suffix) const;
    /// The first position of text at or after from; npos when none.
    std::size_t Find(const char* text, std::size_t from = 0) const;
    /// The first position of any of the characters at or after from; npos when none.
    std::size_t FindAnyOf(const char* characters, std::size_t from = 0) const;
    std::size_t FindLast(char c) const;
    SoString Sub(std::size_t from, std::size_t count = npos) const;

    const char* CStr() const { return fText; }
    std::size_t Length() const { return fLength; }
    std::size_t Capacity() const { return fCapacity; }
    bool IsEmpty() const { return fLength == 0; }
    char operator[](std::size_t i) const { return fText[i]; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    void Reserve(std::size_t length);

    char* fText;
    std::size_t fLength;
    std::size_t fCapacity;
};

} // namespace RoZavirod
