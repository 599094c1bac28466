#pragma once
#include "CPMUnknown.h"
#include "IScriptProvider.h"

/// Base of the script providers of the plug-ins: handles nothing; a provider overrides the operations of
/// the script IDs it serves and passes every other ID to these.
class PUBLIC_DECL CScriptProvider : public CPMUnknown<IScriptProvider>
{
public:
    explicit CScriptProvider(IPMUnknown* boss);
    ~CScriptProvider() override;

    ErrorCode HandleMethod(ScriptID method, IScriptRequestData* data, IScript* object) override;
    ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) override;
};
