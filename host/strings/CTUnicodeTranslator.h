#pragma once
#include "PMTypes.h"

#include <string>

/// The host's locale settings that the plug-ins read.
namespace WLocaleSetting {
/// The system script: the single-byte Windows-1252 code page.
PUBLIC_DECL int32 GetSystemScript();
} // namespace WLocaleSetting

enum : int32 { kWindows1252Script = 1252 };

/// Converts between UTF-16 and the single-byte system script (one byte per UTF-16 unit).
class PUBLIC_DECL CTUnicodeTranslator
{
public:
    static CTUnicodeTranslator* Instance();

    /// Converts code units while each has an exact counterpart in the script, at most dstSize bytes.
    /// unitsRead and bytesWritten say how far it came; it stops at the first unit without a counterpart.
    void TextCharToChar_Exact(const UTF16TextChar* src, int32 srcUnits, char* dst, int32 dstSize,
                              int32* unitsRead, int32* bytesWritten, int32 script) const;
    /// Converts code units with best-fit mappings, '?' where none exists; returns the bytes written.
    int32 TextCharToChar(const UTF16TextChar* src, int32 srcUnits, char* dst, int32 dstSize, int32 script) const;
    /// Converts bytes of the script into UTF-16.
    std::u16string CharToTextChar(const char* src, int32 srcBytes, int32 script) const;
};
