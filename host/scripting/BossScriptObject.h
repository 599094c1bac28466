#pragma once
#include "CPMUnknown.h"
#include "IScript.h"

/// The script object of a persistent object: the object itself answers IScript, under the script type of its
/// kind. A script reaches the object's other interfaces, and its UIDRef, through it. Bound by each area on
/// the boss classes it publishes to scripts.
template <uint32 Type>
class BossScriptObject : public CPMUnknown<IScript>
{
public:
    explicit BossScriptObject(IPMUnknown* boss) : CPMUnknown<IScript>(boss) {}
    ScriptID GetObjectType() const override { return ScriptID(Type); }
};
