#pragma once
#include "IPMUnknown.h"
#include "QvStylingID.h"
#include "UIDRef.h"

/// On page items that can receive a dropped package: names the page item that is styled.
class IQvGildensTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVGILDENSTARGET);

    /// The page item that receives a package dropped on this one; gNull for none.
    virtual UIDRef GetTargetRef() = 0;
};
