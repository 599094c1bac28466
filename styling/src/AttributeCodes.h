#pragma once
#include "K2Vector.h"

/// The attribute codes that the engine itself fixes.
namespace AttributeCodes {

/// The codes a package passes when its library item carries no package data: 104 codes in a fixed order.
K2Vector<int32> GetDefaultAttributeCodes();
/// True when some element of the list equals the code (a linear search; an empty list holds nothing).
bool16 ContainsAttributeCode(const K2Vector<int32>& codes, int32 code);

} // namespace AttributeCodes
