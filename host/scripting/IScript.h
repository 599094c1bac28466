#pragma once
#include "IPMUnknown.h"
#include "ScriptID.h"
#include "ScriptingIDs.h"

/// A script object: what a script addresses (the application, a document, a page item ...).
class IScript : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISCRIPT);
    /// The object's type.
    virtual ScriptID GetObjectType() const = 0;
};
