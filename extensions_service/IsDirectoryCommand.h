#pragma once
#include "FileOpCommand.h"

/// "IsDirectory": Answers whether "srcPath" is a folder.
class CIsDirectoryCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "IsDirectory"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
