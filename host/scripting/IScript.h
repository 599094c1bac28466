#pragma once
#include "BossObject.h"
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
    /// True when the object stands for what can no longer exist: an object of a document or library that was
    /// closed, or that was deleted for good (no undo can bring it back), or cells or text of such a table or
    /// story. Nothing is asked of such an object; requests on it fail with kScriptObjectGoneError.
    virtual bool16 IsGone() const
    {
        const BossObject* boss = BossObject::FromInterface(this);
        return boss && boss->IsDetached() ? kTrue : kFalse;
    }
};
