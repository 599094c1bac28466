#pragma once
#include "TextIDs.h"
#include "UID.h"

/// The UID datum of a text attribute (the language attribute's language object; persistent).
class ITextAttrUID : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTATTRUID);
    virtual UID GetUIDData() const = 0;
    virtual void SetUIDData(UID uid) = 0;
};
