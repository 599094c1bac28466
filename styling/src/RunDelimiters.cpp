/*
 * Searches UTF-16 text for delimiter occurrences and describes a run's end or start as a delimiter
 * plus an occurrence count, or else as a plain character count. ForEachOccurrence is the one
 * search that both Find and CountThrough walk, so the index CountThrough numbers c is the index
 * Find returns for count c. DescribeEnd and DescribeStart pick a delimiter by a fixed rule order
 * and pass it to Delimited, which asks CountThrough whether the search meets it at the chosen
 * index before recording it.
 */
#include "RunDelimiters.h"

#include "TextCharClasses.h"

using namespace TextCharClasses;

namespace RunDelimiters {

namespace {

/// Calls visit(index) for each occurrence in search order until it returns false.
template <class Visit>
void ForEachOccurrence(const std::u16string& text, const WideString& delimiter, bool forward, Visit visit)
{
    const std::u16string& d = delimiter.UTF16();
    const int32 n = static_cast<int32>(text.size());
    // An empty delimiter visits nothing, so Find returns -1 and CountThrough returns 0.
    if (d.empty())
        return;
    const char16_t first = d[0];
    // A one-unit delimiter counts every equal unit, at any index and with no white-space
    // condition.
    if (d.size() == 1) {
        if (forward) {
            for (int32 j = 0; j < n; ++j)
                if (text[static_cast<size_t>(j)] == first && !visit(j))
                    return;
        } else {
            for (int32 j = n - 1; j >= 0; --j)
                if (text[static_cast<size_t>(j)] == first && !visit(j))
                    return;
        }
        return;
    }
    // A candidate is accepted when white space sits on either side of it. For text "a. b" and
    // first character '.', j = 1 is accepted because text[2] is white space.
    auto accepted = [&](int32 j) {
        return (j >= 1 && IsWhiteSpace(text[static_cast<size_t>(j - 1)])) ||
               (j < n - 1 && IsWhiteSpace(text[static_cast<size_t>(j + 1)]));
    };
    if (forward) {
        // Forward never examines index 0 and backward never examines the last index. Stepping two
        // past an accepted occurrence means the unit right next to it is never tested as a
        // candidate.
        for (int32 j = 1; j < n;) {
            if (text[static_cast<size_t>(j)] != first) {
                ++j;
            } else if (accepted(j)) {
                if (!visit(j))
                    return;
                j += 2;
            } else {
                ++j;
            }
        }
    } else {
        for (int32 j = n - 2; j >= 0;) {
            if (text[static_cast<size_t>(j)] != first) {
                --j;
            } else if (accepted(j)) {
                if (!visit(j))
                    return;
                j -= 2;
            } else {
                --j;
            }
        }
    }
}

/// The boundary of a rule that matched: the delimiter and its side, with the count that makes the
/// delimiter's first character (at index at in text) the count-th occurrence met by the search. A
/// delimiter the search cannot meet there, or one starting with U+0000, leaves a count of characters.
Boundary Delimited(const std::u16string& text, std::u16string delimiter, bool side, int32 at, bool forward,
                   int32 runLength)
{
    Boundary b;
    // A delimiter whose first unit is U+0000 is not searched, so its count is 0 and it falls back
    // to a character count.
    const int32 count = delimiter[0] == 0 ? 0 : CountThrough(text, WideString(delimiter), at, forward);
    // A count below 1 means the search passed over index at, for example because it was skipped by
    // the step of two. The boundary then stays kCharacterCount with runLength.
    if (count < 1) {
        b.count = runLength;
        return b;
    }
    b.kind = IQvStylingCoreUtils::kToDelimiter;
    b.delimiter = WideString(delimiter);
    // A true side means the delimiter lies outside the run (after its end or before its start);
    // false means it is the run's own edge character.
    b.delimiterSide = side ? kTrue : kFalse;
    b.count = count;
    return b;
}

} // namespace

int32 Find(const std::u16string& text, const WideString& delimiter, int32 count, bool forward)
{
    int32 found = -1, met = 0;
    if (count < 1)
        return -1;
    ForEachOccurrence(text, delimiter, forward, [&](int32 j) {
        // met numbers the occurrences in search order, and the search stops at the count-th. For
        // text "a b c", delimiter " " and count 2 forward, occurrences fall at 1 and 3, so the
        // result is 3.
        if (++met < count)
            return true;
        found = j;
        return false;
    });
    return found;
}

int32 CountThrough(const std::u16string& text, const WideString& delimiter, int32 index, bool forward)
{
    int32 met = 0, result = 0;
    ForEachOccurrence(text, delimiter, forward, [&](int32 j) {
        // Once an occurrence lies past index in the search direction, the search has skipped index
        // and the result stays 0. For "a b c" and index 3 forward, j = 1 gives met 1 and j = 3
        // gives 2.
        if (forward ? j > index : j < index)
            return false;
        ++met;
        if (j == index) {
            result = met;
            return false;
        }
        return true;
    });
    return result;
}

Boundary DescribeEnd(const std::u16string& text, int32 runLength)
{
    const int32 n = runLength, total = static_cast<int32>(text.size());
    // L1, L2: the run's last two characters; N1, N2: the two after it (0: not read).
    auto at = [&](int32 i) -> char16_t { return i >= 0 && i < total ? text[static_cast<size_t>(i)] : 0; };
    // The has-flags guard every rule, because at() returns 0 for indexes outside the text.
    const bool hasL1 = n >= 1, hasL2 = n >= 2, hasN1 = total > n, hasN2 = total > n + 1;
    const char16_t L1 = at(n - 1), L2 = at(n - 2), N1 = at(n), N2 = at(n + 1);
    // Counting forward numbers the end's delimiter from the text's start.
    const bool fwd = true;
    if (hasN1 && IsStrongDelimiter(N1))
        return Delimited(text, {N1}, true, n, fwd, n);
    if (hasL1 && IsStrongDelimiter(L1))
        return Delimited(text, {L1}, false, n - 1, fwd, n);
    // The two-unit delimiter {N2, N1} is searched by N2 at index n + 1. It is accepted because N1
    // before it is white space, unless the search's step of two skipped it.
    if (hasN2 && IsPunctuation(N2) && IsWhiteSpace(N1))
        return Delimited(text, {N2, N1}, true, n + 1, fwd, n);
    if (hasL2 && IsPunctuation(L2) && IsWhiteSpace(L1))
        return Delimited(text, {L2, L1}, false, n - 2, fwd, n);
    if (hasN1 && IsPunctuation(N1))
        return Delimited(text, {N1}, true, n, fwd, n);
    if (hasL1 && IsPunctuation(L1))
        return Delimited(text, {L1}, false, n - 1, fwd, n);
    if (hasN1 && IsWhiteSpace(N1))
        return Delimited(text, {N1}, true, n, fwd, n);
    if (hasL1 && IsWhiteSpace(L1))
        return Delimited(text, {L1}, false, n - 1, fwd, n);
    // No rule matched, so the end is a count of the run's n characters.
    Boundary b;
    b.count = n;
    return b;
}

Boundary DescribeStart(const std::u16string& text, int32 before)
{
    // m is the run's length: the units that follow the before characters.
    const int32 b = before, total = static_cast<int32>(text.size()), m = total - b;
    // B1, B2: the two characters before the run; F1, F2: its first two.
    auto at = [&](int32 i) -> char16_t { return i >= 0 && i < total ? text[static_cast<size_t>(i)] : 0; };
    const bool hasB1 = b >= 1, hasB2 = b >= 2, hasF1 = m >= 1, hasF2 = m >= 2;
    const char16_t B1 = at(b - 1), B2 = at(b - 2), F1 = at(b), F2 = at(b + 1);
    // Counting backward numbers the start's delimiter from the text's end.
    const bool bwd = false;
    if (hasB1 && IsStrongDelimiter(B1))
        return Delimited(text, {B1}, true, b - 1, bwd, m);
    if (hasF1 && IsStrongDelimiter(F1))
        return Delimited(text, {F1}, false, b, bwd, m);
    if (hasB2 && IsPunctuation(B2) && IsWhiteSpace(B1))
        return Delimited(text, {B2, B1}, true, b - 2, bwd, m);
    // Here the delimiter is {F2, F1} with F2 at index b + 1, so the white space F1 before it makes
    // the candidate accepted.
    if (hasF2 && IsPunctuation(F2) && IsWhiteSpace(F1))
        return Delimited(text, {F2, F1}, false, b + 1, bwd, m);
    if (hasB1 && IsPunctuation(B1))
        return Delimited(text, {B1}, true, b - 1, bwd, m);
    if (hasF1 && IsPunctuation(F1))
        return Delimited(text, {F1}, false, b, bwd, m);
    if (hasB1 && IsWhiteSpace(B1))
        return Delimited(text, {B1}, true, b - 1, bwd, m);
    if (hasF1 && IsWhiteSpace(F1))
        return Delimited(text, {F1}, false, b, bwd, m);
    Boundary r;
    r.count = m;
    return r;
}

} // namespace RunDelimiters
