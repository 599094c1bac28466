#pragma once
#include "IPMUnknown.h"
#include "QvStylingID.h"

/// The session's package-flavor switch: true from the start; switched off only around placing library
/// items, so that the placed copies behave as plain page items. The resources bind the host's boolean
/// that starts true here.
class IQvGildenFlavorSwitch : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVGILDENFLAVORSWITCH);

    virtual void Set(bool16 on) = 0;
    virtual bool16 Get() const = 0;
};
