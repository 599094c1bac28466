#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "QvStylingID.h"

/// Data of the tag command: the library name and item name to write into the tagged item.
class ISetGildenCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISETGILDENCMDDATA);

    virtual PMString GetLibraryName() const = 0;
    virtual void SetLibraryName(const PMString& name) = 0;
    virtual PMString GetItemName() const = 0;
    virtual void SetItemName(const PMString& name) = 0;
};
