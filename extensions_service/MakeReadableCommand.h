#pragma once
#include "FileOpCommand.h"

/// "MakeReadableForAllUsers": Nothing to do on this platform: answers true and changes nothing.
class CMakeReadableCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "MakeReadableForAllUsers"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
