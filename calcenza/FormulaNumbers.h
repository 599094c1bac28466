#pragma once
#include "PMTypes.h"

#include <string>

/// The value printed with "%.*f" in the C locale, whatever the process locale is; the text is as long as
/// the value needs.
std::string PrintFixed(double value, int32 decimals);

/// The value truncated toward zero to an int32; a value outside the int32 range, or not a number, gives
/// the lowest int32.
int32 Trunc32(double value);

/// The value as an int32 when it is a whole number within range; false otherwise.
bool ToInt32Exact(double value, int32& out);
