#pragma once
#include "WideFormat.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

/// One random wide printf call: a format of literal text, conversions that take no argument ("%%", unknown
/// ones, one cut off at the end) and at most one that takes arguments (its '*' width and precision, then
/// its value), with those arguments, of the types the rules make the conversion read.
struct WideFormatCase
{
    enum class Value {
        kNone, kInt, kUnsigned, kLong, kUnsignedLong, kLongLong, kUnsignedLongLong, kIntMax, kUIntMax, kSize,
        kPtrDiff, kDouble, kLongDouble, kPointer, kNarrowText, kWideText
    };

    std::u16string format;
    int stars = 0;          ///< the '*' arguments before the value: 0, 1 or 2
    int starValues[2] = {0, 0};
    Value value = Value::kNone;
    long long integer = 0;  ///< kInt to kPtrDiff, converted to the type
    double real = 0;        ///< kDouble and kLongDouble
    const void* pointer = nullptr;
    bool nullText = false;  ///< kNarrowText and kWideText: a null pointer
    std::string narrow;
    std::u16string wide;
    std::size_t maxUnits = std::u16string::npos; ///< the caller's output limit
};

/// Makes random cases from a seed, always the same ones for the same seed and rules.
class RandomWideFormats
{
public:
    explicit RandomWideFormats(std::uint64_t seed) : fState(seed) {}

    /// The next case; maxUnitsChoices: whether the case may limit its output (else npos).
    WideFormatCase Next(const platform::WideFormatRules& rules, bool maxUnitsChoices);

private:
    std::uint64_t Bits();
    std::uint64_t Below(std::uint64_t n) { return Bits() % n; }
    bool OneIn(std::uint64_t n) { return Below(n) == 0; }
    std::u16string Literal();
    std::u16string Flags();
    /// A conversion that takes no argument: "%%", or one of an unknown conversion character.
    std::u16string Argless();
    /// A conversion that the end of the format cuts off.
    std::u16string CutOff();
    std::u16string Count(int& star, bool& starred);
    std::string NarrowText();
    std::u16string WideText();
    void PickValue(WideFormatCase& c, char16_t conv, const std::u16string& length,
                   const platform::WideFormatRules& rules);

    std::uint64_t fState;
};

/// A formatter under test: prints the format with its arguments.
using WideFormatter = std::u16string (*)(const char16_t* format, va_list args, std::size_t maxUnits);

/// Calls the formatter with the case's format and arguments, each of its own type.
std::u16string FormatCase(WideFormatter formatter, const WideFormatCase& c);

/// The case as readable text, for a failure message: the format and the arguments.
std::string DescribeCase(const WideFormatCase& c);

/// The outputs of blocks of random cases, one FNV-1a hash of its outputs per block: what a test keeps to show
/// that a formatter still prints every case as it did when the hashes were taken.
std::vector<std::uint64_t> BlockHashes(WideFormatter formatter, const platform::WideFormatRules& rules,
                                       bool maxUnitsChoices, std::uint64_t seed, std::size_t blocks,
                                       std::size_t casesPerBlock);

/// Empty when the formatter prints the cases of every block as the recorded hashes (BlockHashes) say; else
/// the first block that changed, with its first cases and what the formatter prints for them now.
std::string ChangedBlock(WideFormatter formatter, const platform::WideFormatRules& rules, bool maxUnitsChoices,
                         std::uint64_t seed, const std::vector<std::uint64_t>& recorded, std::size_t casesPerBlock);

} // namespace testkit
