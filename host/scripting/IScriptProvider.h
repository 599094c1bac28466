#pragma once
#include "IScriptRequestData.h"

/// Handles methods and properties of script objects. A provider answers kScriptNotHandledError for the
/// script IDs it does not know, so that the host asks the next provider.
class IScriptProvider : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISCRIPTPROVIDER);
    /// Runs a method of the object.
    virtual ErrorCode HandleMethod(ScriptID method, IScriptRequestData* data, IScript* object) = 0;
    /// Reads or writes a property of the object (the request tells which).
    virtual ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) = 0;
};
