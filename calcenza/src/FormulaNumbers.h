#pragma once
#include "PMTypes.h"

#include <string>

/// The value printed with a number of decimals in the C locale, whatever the process locale is: its
/// shortest decimal text that reads back as the same double, rounded at that many decimals with halves
/// away from zero (1/8 at two decimals prints "0.13", 2.675 prints "2.68"). A negative value keeps its
/// sign unless it rounds to zero: -0.005 prints "-0.01", -0.001 and -0 print "0.00". Whole numbers of 2^53 and more in magnitude print all their digits; an
/// infinity or NaN prints as "%f" prints it.
std::string PrintFixed(double value, int32 decimals);

/// The value rounded at a number of decimals (a negative count rounds to tens, hundreds, ...), halves
/// away from zero. The half is decided on the value's shortest decimal text that reads back as the same
/// double, what the user typed: 2.675 at two decimals gives 2.68, 1000000000000000 at any count stays,
/// -2.5 at none gives -3. A value with no digit below the place is returned as it is (infinities and NaN
/// too); a zero result is +0.
double RoundAtDecimals(double value, int32 decimals);

/// The value truncated toward zero in double precision; a zero result is +0.
double TruncateTowardZero(double value);

/// The value as an int32 when it is a whole number within range; false otherwise.
bool ToInt32Exact(double value, int32& out);
