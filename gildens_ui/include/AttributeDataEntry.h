#pragma once
#include "PMTypes.h"

/// One entry of a package's attribute list: an attribute code and its enabled flag. Flag 0 keeps the code
/// without passing it; any other flag (1 ticked, 2 partly ticked group) passes it.
struct AttributeDataEntry
{
    int32 code = 0;
    int16 enabled = 0;

    AttributeDataEntry() = default;
    AttributeDataEntry(int32 c, int16 e) : code(c), enabled(e) {}

    friend bool operator==(const AttributeDataEntry& a, const AttributeDataEntry& b)
    {
        return a.code == b.code && a.enabled == b.enabled;
    }
    friend bool operator!=(const AttributeDataEntry& a, const AttributeDataEntry& b) { return !(a == b); }
};
