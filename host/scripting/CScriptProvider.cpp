/*
 * Both operations answer kScriptNotHandledError for every ID, so the script manager moves on to
 * the next provider.
 */
#include "CScriptProvider.h"

CScriptProvider::CScriptProvider(IPMUnknown* boss) : CPMUnknown<IScriptProvider>(boss) {}

CScriptProvider::~CScriptProvider() = default;

ErrorCode CScriptProvider::HandleMethod(ScriptID, IScriptRequestData*, IScript*)
{
    return kScriptNotHandledError;
}

ErrorCode CScriptProvider::AccessProperty(ScriptID, IScriptRequestData*, IScript*)
{
    return kScriptNotHandledError;
}
