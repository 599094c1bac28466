#pragma once
#include "CPMUnknown.h"
#include "IErrorStringService.h"

/// Error-string service that answers from one string table of a plug-in's resources.
class PUBLIC_DECL CErrorStringService : public CPMUnknown<IErrorStringService>
{
public:
    CErrorStringService(IPMUnknown* boss, PluginID plugin, int32 stringTableID);
    ~CErrorStringService() override;

    bool16 HasUserErrorString(ErrorCode code) override;
    PMString GetUserErrorString(ErrorCode code) override;

private:
    PluginID fPlugin;
    int32 fTableID;
};
