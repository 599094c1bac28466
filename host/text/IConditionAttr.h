#pragma once
#include "ConditionalTextIDs.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "PMString.h"

/// The value of the condition attribute (kConditionAttrBoss) of a character run: the names of the
/// conditions the text carries, sorted and each once. Names, not objects, so that text keeps its
/// conditions when it is copied into another document or library.
class IConditionAttr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICONDITIONATTR);

    virtual K2Vector<PMString> GetConditions() const = 0;
    /// Sets the names (sorted, empty names and repeats dropped).
    virtual void SetConditions(const K2Vector<PMString>& names) = 0;
};
