#pragma once
#include "UnicodeSavvyString.h"

class IPMStream;

/// The host's wide string: UTF-16 text.
class PUBLIC_DECL WideString : public UnicodeSavvyString
{
public:
    WideString() = default;
    /// From a C string in the system script.
    explicit WideString(const char* text);
    /// From NUL-terminated UTF-16.
    explicit WideString(const UTF16TextChar* text);
    explicit WideString(const std::u16string& units);
    WideString(const UTF16TextChar* begin, const UTF16TextChar* end);

    /// count characters from start, clipped to the string.
    WideString Substring(int32 start, int32 count = 0x7FFFFFFF) const;

    WideString& operator+=(const UnicodeSavvyString& other)
    {
        Append(other);
        return *this;
    }

    /// From UTF-8.
    static WideString FromUTF8(const std::string& utf8);

    /// Reads or writes the string through a stream.
    void ReadWrite(IPMStream* stream);
};

/// Converts a C string of the system script into UTF-16 (the conversion of the string constructors).
PUBLIC_DECL std::u16string SystemScriptToUTF16(const char* text);
