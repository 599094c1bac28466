#pragma once
#include "IScriptRequestData.h"

/// The host's reports of bad script parameters (on the utilities boss): each tells the script why the
/// request failed (the request's error text) and returns the code the request then ends with.
class IScriptErrorUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISCRIPTERRORUTILS);
    /// A required parameter is missing: kMissingRequiredParameterError.
    virtual ErrorCode SetMissingRequiredParameterErrorData(IScriptRequestData* data, const ScriptID& id) = 0;
    /// A parameter has a value that cannot be used (error tells why): kInvalidParameterError.
    virtual ErrorCode SetInvalidParameterErrorData(IScriptRequestData* data, const ScriptID& id,
                                                   ErrorCode error) = 0;
};
