#pragma once
#include "ISignalMgr.h"

enum : uint32 { IID_IRESPONDER = 0x4A };

/// Answers the signals its boss is a provider of.
class IResponder : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IRESPONDER);

    virtual void Respond(ISignalMgr* signalMgr) = 0;
};
