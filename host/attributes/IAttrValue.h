#pragma once
#include "AttributeIDs.h"
#include "IPMUnknown.h"

/// The types of attribute values.
enum class AttrValueType : int32 { kBool = 0, kInt16 = 1, kInt32 = 2, kReal = 3 };

/// The value of an attribute of the host's attribute catalogue (on every catalogue attribute). Each class
/// holds a value of its own type, which starts as the catalogue's default for the class. An attribute that
/// lies in a text run or a table is a shared value: change a new attribute and apply it, never one taken
/// from a list.
class IAttrValue : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IATTRVALUE);

    virtual AttrValueType GetValueType() const = 0;
    /// The value as a real (a boolean is 0 or 1).
    virtual PMReal GetRealValue() const = 0;
    /// Sets the value from a real: a boolean becomes true for anything but 0; an integer takes the nearest
    /// whole number, limited to its range.
    virtual void SetRealValue(PMReal value) = 0;
    /// The value as an integer (a real rounded to the nearest, limited to the int32 range).
    virtual int32 GetIntValue() const = 0;
    virtual void SetIntValue(int32 value) = 0;
};
