#pragma once
#include "PMTypes.h"

#include <string>

/// The value printed with "%.*f" in the C locale, whatever the process locale is; the text is as long as
/// the value needs.
std::string PrintFixed(double value, int32 decimals);

/// The value rounded to a whole number, halves away from zero (-2.5 gives -3). A value short of a half by
/// no more than the error of the product or quotient that scaled it (a few units in the last place) counts
/// as that half, so that 2.675 at two places gives 2.68 as its decimal text says. Values of 2^52 and more
/// in magnitude, infinities and NaN are returned as they are; a zero result is +0.
double RoundHalfAwayFromZero(double value);

/// The value truncated toward zero in double precision; a zero result is +0.
double TruncateTowardZero(double value);

/// The value as an int32 when it is a whole number within range; false otherwise.
bool ToInt32Exact(double value, int32& out);
