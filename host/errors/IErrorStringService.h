#pragma once
#include "HostIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"

/// Gives the user-visible texts of a plug-in's own error codes.
class IErrorStringService : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IERRORSTRINGSERVICE);
    virtual bool16 HasUserErrorString(ErrorCode code) = 0;
    /// The text of the code (translatable); empty when the service has none.
    virtual PMString GetUserErrorString(ErrorCode code) = 0;
};
