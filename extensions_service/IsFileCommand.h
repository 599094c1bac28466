#pragma once
#include "FileOpCommand.h"

/// "IsFile": Answers whether "srcPath" is a regular file.
class CIsFileCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "IsFile"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
