#pragma once
#include "CPMUnknown.h"
#include "IResponder.h"

/// Base of responder implementations: answers nothing.
class PUBLIC_DECL CResponder : public CPMUnknown<IResponder>
{
public:
    explicit CResponder(IPMUnknown* boss);
    ~CResponder() override;

    void Respond(ISignalMgr* signalMgr) override;
};
