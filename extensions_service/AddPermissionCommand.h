#pragma once
#include "FileOpCommand.h"

/// "addExecPermission": Nothing to do on this platform: answers true and changes nothing.
class CAddPermissionCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "addExecPermission"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
