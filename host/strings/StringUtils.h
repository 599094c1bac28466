#pragma once
#include "PMString.h"

/// The host's string helpers.
namespace StringUtils {

/// Replaces "^1" to "^7" in s with the given texts.
PUBLIC_DECL void ReplaceStringParameters(PMString* s, const PMString& r1 = PMString(), const PMString& r2 = PMString(),
                                         const PMString& r3 = PMString(), const PMString& r4 = PMString(),
                                         const PMString& r5 = PMString(), const PMString& r6 = PMString(),
                                         const PMString& r7 = PMString());

/// The decimal digits of value, with a leading "-" when negative.
PUBLIC_DECL std::u16string ConvertInt32ToUTF16(int32 value);

} // namespace StringUtils
