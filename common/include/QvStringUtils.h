#pragma once
#include "UnicodeSavvyString.h"
#include "WideString.h"

#include <string>

/// A NUL-terminated copy of a string's UTF-16 code units with a shared reference count: copies share the
/// text and the last one frees it. Used as the argument of "%ls" (and "%s") in wide log formats.
class QvWideBuffer
{
public:
    explicit QvWideBuffer(const std::u16string& units);
    QvWideBuffer(const QvWideBuffer& other);
    QvWideBuffer& operator=(const QvWideBuffer& other);
    ~QvWideBuffer();

    const UTF16TextChar* get() const { return fText; }
    operator const UTF16TextChar*() const { return fText; }

private:
    void Drop();
    UTF16TextChar* fText;
    int32* fCount;
};

/// Helpers on the host's wide strings. Indexes and counts are in characters (a surrogate pair is one).
namespace QvStringUtils {

/// Writes the code units of [begin, end) into the target; charCount 0 counts the characters.
UnicodeSavvyString& AssignUTF16Range(UnicodeSavvyString& target, const UTF16TextChar* begin,
                                     const UTF16TextChar* end, int32 charCount);
/// Decodes UTF-8 into UTF-16 at out (room for one unit per input byte); returns the end of what it wrote.
/// With a flag, an invalid sequence (a byte that does not continue its sequence, a sequence cut by the end,
/// an overlong form, a surrogate or a code point beyond U+10FFFF) clears it and stops the decoding before
/// that sequence; without one, such sequences are decoded leniently. A lead byte of 0xF8 or above always
/// stops it.
UTF16TextChar* DecodeUTF8(const char* begin, const char* end, UTF16TextChar* out, bool* valid);

/// Appends a C string in the system script.
void AppendCString(WideString& s, const char* text);
/// Appends value brought to precision decimals (cut towards minus infinity, or rounded half up), printed
/// with "%-.*f"; a negative precision prints six decimals without bringing. A precision above 1074 is taken
/// as 1074; a value too large to bring to the precision is printed as it is.
void AppendReal(WideString& s, const double& value, int32 precision, bool16 rounding);
void AppendInt(WideString& s, int32 value);
void SetReal(WideString& s, const double& value, int32 precision, bool16 rounding);
WideString& SetInt(WideString& s, int32 value);

/// < 0, 0 or > 0; without case sensitivity characters are compared lowered.
int32 CompareText(const WideString& a, bool16 caseSensitive, const WideString& b);
/// Equal texts, or with prefixOnly whether the shorter is a prefix of the longer.
bool IsEqualText(const WideString& a, const WideString& b, bool caseSensitive, bool prefixOnly);
bool ContainsText(const WideString& s, const WideString& part, int32 start);
/// First index at or after start where part occurs, or -1.
int32 FindSubstring(const WideString& s, const WideString& part, int32 start);
int32 FindChar(const WideString& s, const UTF32TextChar& c, int32 start);
/// Last index of c, or -1.
int32 FindCharBackward(const WideString& s, const UTF32TextChar& c);
/// Same as FindCharBackward.
int32 LastIndexOfChar(const WideString& s, const UTF32TextChar& c);

/// Reads a decimal int32 (limits on overflow). error: 0 success, 1 empty, 2 characters left over (also
/// when nothing can be read); rest: the characters after the number. Either may be null.
int32 ParseInt(const WideString& s, int32* error, int32* rest);
/// ParseDouble's error for a number beyond the range of a double.
constexpr int32 kParseOverflow = 3;
/// Reads a double in the C locale. error: 0 success, 1 empty or nothing readable, 2 characters left over,
/// kParseOverflow a number beyond the range of a double (the value is then infinite, and rest counts the
/// characters after it).
double ParseDouble(const WideString& s, int32* error, int32* rest);

/// Removes blanks (U+0020): 0 at the start, 1 at the end, 2 at both ends, 3 everywhere; others nothing.
void StripSpaces(WideString& s, int32 mode);
/// length in code units; 0x7FFFFFFF reads up to the NUL.
WideString& SetFromUTF16(WideString& s, const UTF16TextChar* text, int32 length);
/// A new string the caller deletes.
WideString* SubstringNew(const WideString& s, int32 start, int32 count);
/// The text in the system script, at most one byte per code unit.
std::string ToNarrow(const WideString& s);
/// A shared copy of all code units; "<null>" for an empty string.
QvWideBuffer ToWideBuffer(const WideString& s);

} // namespace QvStringUtils
