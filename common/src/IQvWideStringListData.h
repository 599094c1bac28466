#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "TessalyID.h"
#include "WideString.h"

/// A list of wide strings carried on a boss.
class IQvWideStringListData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVWIDESTRINGLISTDATA);
    /// Replaces the held list with a copy of the given one.
    virtual void SetStringList(const K2Vector<WideString>& list) = 0;
    /// The held list, valid until the next set or the object's end.
    virtual const K2Vector<WideString>& GetStringList() = 0;
};
