#pragma once
#include "FileOpCommand.h"

/// "DeleteFile": Removes the file or folder tree "srcPath"; "forceDelete" must be a boolean and has no effect.
class CDeleteFileCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "DeleteFile"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
