#pragma once
#include "FileOpCommand.h"

/// "CopyFile": Copies a file or a folder tree ("srcPath" to "destPath"), replacing what is at the destination.
class CCopyFileCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "CopyFile"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
