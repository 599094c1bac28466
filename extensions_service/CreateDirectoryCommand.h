#pragma once
#include "FileOpCommand.h"

/// "CreateDirectory": Makes the folder "srcPath" with all missing parents.
class CCreateDirectoryCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "CreateDirectory"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
