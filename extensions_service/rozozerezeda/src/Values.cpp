/*
 * Implements the scalar values: the shared Nil and Bool instances, the Int, Uint and Double
 * numbers, and Date. Numbers compare across kinds, as doubles when either side is floating and as
 * 64-bit integers otherwise. Their hashes follow the same rule, so equal numbers of different
 * classes hash alike and find each other as map keys. The factories return shared static objects
 * for small integers and zero doubles, and a new object carrying the caller's reference for
 * anything else.
 */
#include "rozozerezeda/data/Values.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/impl/ContentHash.h"

namespace rozozerezeda {
namespace data {

// ---- Nil and Bool

void Nil::Describe(IVCStringAppender& appender) const { appender.AppendLatin1("null", 4); }

// One process-wide instance, so every null is the same pointer.
Nil* TheNil()
{
    static StaticObject<Nil> nil;
    return nil.Get();
}

void Bool::Describe(IVCStringAppender& appender) const
{
    if (value_)
        appender.AppendLatin1("true", 4);
    else
        appender.AppendLatin1("false", 5);
}

Bool* MakeBool(bool flag)
{
    static StaticObject<Bool> yes(true);
    static StaticObject<Bool> no(false);
    return flag ? yes.Get() : no.Get();
}

// ---- Numbers

bool IVCNumber::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    const auto* n = dynamic_cast<const IVCNumber*>(other);
    if (!n)
        return false;
    // If either side is floating, both compare as doubles, and NaN equals NaN here so that it
    // matches the single NaN hash.
    if (IsFloat() || n->IsFloat()) {
        const double a = DoubleValue();
        const double b = n->DoubleValue();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    // Mixed signed and unsigned compare 64-bit patterns: Int -1 and the all-ones Uint are equal.
    if (IsSigned() || n->IsSigned())
        return Int64Value() == n->Int64Value();
    if (IsUnsigned() || n->IsUnsigned())
        return Uint64Value() == n->Uint64Value();
    return false;
}

namespace {
constexpr uint64_t kNumberTag = 0x4e554d42u; // "NUMB"
constexpr uint64_t kDateTag = 0x44415445u;   // "DATE"
/// Integers above this magnitude meet doubles only through rounding.
constexpr double kExactLimit = 9007199254740992.0; // 2^53

// The tag seeds the hash, so numbers, double bit patterns and dates that hash the same word start
// from different seeds.
uint32_t HashWord(uint64_t tag, uint64_t word)
{
    impl::ContentHash h(tag);
    h.AddWord(word);
    return h.Finish();
}

/// Equal numbers hash alike across kinds: a whole value within 2^53 hashes as that integer, any other
/// value as the bits of its double (an integer beyond 2^53 as the double it rounds to, which is what it
/// compares equal to).
uint32_t HashDoubleValue(double d)
{
    // Every NaN hashes one fixed word, matching Equals, which treats all NaNs as equal.
    if (std::isnan(d))
        return HashWord(kNumberTag, 0x7FF8000000000000ull);
    // 3.0 hashes the word 3, the same as Int 3; -0.0 truncates to integer 0 and hashes like Int 0.
    if (std::fabs(d) <= kExactLimit && d == std::trunc(d))
        return HashWord(kNumberTag, static_cast<uint64_t>(static_cast<int64_t>(d)));
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return HashWord(kNumberTag + 1, bits);
}

uint32_t HashInteger(int64_t value)
{
    // Beyond ±2^53 an integer hashes as its double: 2^53+1 becomes 2^53, which is whole and within
    // the limit, so it hashes the word 2^53, like Double 2^53.
    if (value > static_cast<int64_t>(kExactLimit) || value < -static_cast<int64_t>(kExactLimit))
        return HashDoubleValue(static_cast<double>(value));
    return HashWord(kNumberTag, static_cast<uint64_t>(value));
}

// Converts toward zero but saturates: NaN gives 0 and out-of-range values give the nearest limit,
// instead of an out-of-range cast.
template <class I> I Truncate(double d)
{
    if (std::isnan(d))
        return 0;
    // The double of INT64_MAX rounds up to 2^63, so >= catches every value the cast could not
    // hold.
    if (d <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (d >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(d);
}

struct Constants
{
    // Ints -1 to 9, indexed by value + 1; Uints 0 to 9, indexed by value.
    StaticObject<Int> ints[11] = {StaticObject<Int>(-1), StaticObject<Int>(0), StaticObject<Int>(1),
                                  StaticObject<Int>(2),  StaticObject<Int>(3), StaticObject<Int>(4),
                                  StaticObject<Int>(5),  StaticObject<Int>(6), StaticObject<Int>(7),
                                  StaticObject<Int>(8),  StaticObject<Int>(9)};
    StaticObject<Uint> uints[10] = {StaticObject<Uint>(0u), StaticObject<Uint>(1u), StaticObject<Uint>(2u),
                                    StaticObject<Uint>(3u), StaticObject<Uint>(4u), StaticObject<Uint>(5u),
                                    StaticObject<Uint>(6u), StaticObject<Uint>(7u), StaticObject<Uint>(8u),
                                    StaticObject<Uint>(9u)};
};
const Constants& TheConstants()
{
    // Never deleted, so the shared constants stay valid during static destruction.
    static const Constants* constants = new Constants(); // lives for the whole process
    return *constants;
}
} // namespace

uint32_t Int::Hash() const { return HashInteger(value_); }
void Int::Describe(IVCStringAppender& appender) const { AppendFormat(appender, "%lld", value_); }

// A Uint meets an Int of the same 64-bit pattern, so it hashes as that pattern.
uint32_t Uint::Hash() const { return HashInteger(static_cast<int64_t>(value_)); }
void Uint::Describe(IVCStringAppender& appender) const { AppendFormat(appender, "%llu", value_); }

uint32_t Double::Hash() const { return HashDoubleValue(value_); }
void Double::Describe(IVCStringAppender& appender) const { AppendFormat(appender, "%f", value_); }
int32_t Double::IntValue() const { return Truncate<int32_t>(value_); }
// Goes through int64, so -1.0 gives the 32-bit all-ones pattern rather than 0.
uint32_t Double::UintValue() const { return static_cast<uint32_t>(Truncate<int64_t>(value_)); }
int64_t Double::Int64Value() const { return Truncate<int64_t>(value_); }
uint64_t Double::Uint64Value() const
{
    // A negative double yields the two's complement of its int64 truncation: -2.0 gives
    // 0xFFFFFFFFFFFFFFFE.
    return value_ < 0 ? static_cast<uint64_t>(Truncate<int64_t>(value_)) : Truncate<uint64_t>(value_);
}

IVCNumber* MakeInt(int32_t value) { return MakeInt64(value); }

IVCNumber* MakeInt64(int64_t value)
{
    // Values outside -1..9 are new objects carrying the caller's reference.
    if (value >= -1 && value <= 9)
        return TheConstants().ints[value + 1].Get();
    return new Int(value);
}

IVCNumber* AutoInt64(int64_t value) { return AutoRelease(MakeInt64(value)); }

IVCNumber* MakeUint64(uint64_t value)
{
    if (value <= 9)
        return TheConstants().uints[value].Get();
    return new Uint(value);
}

IVCNumber* MakeDouble(double value)
{
    // -0.0 == 0.0 is true as well, so both zeros become the shared Int 0.
    if (value == 0.0)
        return MakeInt64(0);
    return new Double(value);
}

IVCNumber* AutoDouble(double value) { return AutoRelease(MakeDouble(value)); }

} // namespace data

namespace util {

bool Date::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    const auto* d = dynamic_cast<const IVCDate*>(other);
    return d && d->Seconds() == seconds_;
}

// Hashes the exact bits of the seconds under the date tag.
uint32_t Date::Hash() const
{
    const double seconds = seconds_ == 0.0 ? 0.0 : seconds_; // both zeros are equal
    uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    return data::HashWord(data::kDateTag, bits);
}

void Date::Describe(data::IVCStringAppender& appender) const
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double whole = std::trunc(seconds_);
    struct tm local = {};
    // Non-finite or very large second counts are described as time 0.
    const auto t = static_cast<time_t>(std::isfinite(whole) && std::fabs(whole) < 6.7e16 ? whole : 0);
    ::localtime_r(&t, &local);
    // The modulo keeps both name-table indexes in range.
    AppendFormat(appender, "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
}

int64_t Date::Milliseconds() const
{
    // When exact_ is set, milliseconds_ is returned without rounding through seconds.
    if (exact_)
        return milliseconds_;
    // Example: 0.0625 s becomes 62.5 and rounds to 63. NaN gives 0, and results beyond about
    // ±9.2e18 saturate.
    const double ms = std::round(seconds_ * 1000.0); // half away from zero
    if (std::isnan(ms))
        return 0;
    if (ms >= 9.2e18)
        return INT64_MAX;
    if (ms <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(ms);
}

Date* MakeDate(double seconds) { return new Date(seconds); }
Date* MakeDateFromMilliseconds(int64_t milliseconds) { return new Date(milliseconds); }

} // namespace util
} // namespace rozozerezeda
