#pragma once
#include "IScriptRequestData.h"

/// The host's scripting helpers (on the utilities boss).
class IScriptUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISCRIPTUTILS);
    /// The script ID as text: its four characters, or "0x" and eight hex digits when they are not all
    /// printable.
    virtual WideString ScriptIDToString(const ScriptID& id) const = 0;
};
