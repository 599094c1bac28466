#pragma once
#include "IQvStylingCoreUtils.h"

#include <string>

/// Finding a character run's boundary again in other text: the delimiter searches, and the description of
/// a run's end or start that those searches find again. Text is in UTF-16 units; no delimiter character is
/// a surrogate, so units and characters give the same answers.
namespace RunDelimiters {

/// The index of the count-th occurrence of a delimiter in text, forward from the start or backward from
/// the end; -1 when the text runs out first (or count is below 1).
///
/// A one-character delimiter is its character. Of a two-character delimiter only the first character is
/// searched, and a candidate counts only when the character before it (index at least 1) or the one after
/// it (not the last index) is white space; forward the search starts at index 1 and goes on two past an
/// accepted occurrence, backward it starts at the second-to-last index and goes on two before one.
int32 Find(const std::u16string& text, const WideString& delimiter, int32 count, bool forward);

/// How many occurrences the search of Find meets up to and including the one at an index; 0 when it does
/// not meet one there.
int32 CountThrough(const std::u16string& text, const WideString& delimiter, int32 index, bool forward);

/// A run's boundary as a record tells it.
struct Boundary
{
    IQvStylingCoreUtils::RunKind kind = IQvStylingCoreUtils::kCharacterCount;
    WideString delimiter;
    bool16 delimiterSide = kFalse;
    int32 count = 0;
};

/// The end of a run: text is the run (runLength units, at least 1) followed by up to two characters after
/// it. The first matching rule decides: a strong delimiter after the run, or ending it; a punctuation
/// character after a white space after it, or a punctuation and a white space ending it; punctuation after
/// it, or ending it; white space after it, or ending it. Otherwise, or when the delimiter could not be found
/// again by Find, the run is a count of characters.
Boundary DescribeEnd(const std::u16string& text, int32 runLength);
/// The start of a run: text is up to two characters before the run (before of them) followed by the run.
/// The rules mirror DescribeEnd's, looking before the run and at its first characters; the count is taken
/// backward from the text's end.
Boundary DescribeStart(const std::u16string& text, int32 before);

} // namespace RunDelimiters
